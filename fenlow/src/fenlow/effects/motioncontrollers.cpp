/*
 * Works out, on each update, where a sprite stands or which part of its image it shows. The line
 * and the parabola read the timer's progress in apply, the gauge counts rows from its own speed,
 * and the wipe advances the timer itself in update. Their timers are clamped, so a finished path
 * or wipe sees a progress of exactly 1. The gauge and the wipe cut every part from the whole
 * picture they hold, not from the part shown last, so successive cuts do not add up.
 */
#include "fenlow/effects/motioncontrollers.h"

#include "fenlow/app/gameapp.h"
#include "fenlow/app/gamemode.h"
#include "fenlow/core/rect.h"
#include "fenlow/effects/sequencecontrollers.h"
#include "orv2/error.h"

using ORV::SmartPtr;

namespace {

// Seconds given to a path at speed 0: it never gets anywhere in practice.
const float kStandstillSeconds = 100000.0f;

// The third used for the start tangent of the parabola.
const float kOneThird = 0.33333334f;

} // namespace

// ---- SCLinearPath ----

SCLinearPath::SCLinearPath(const Point& to, float fTime, int eType) : m_bAbsoluteStart(false) {
    ORV_TRACE("SCLinearPath::SCLinearPath");
    setPath(Point(0.0f, 0.0f), to, fTime, eType);
}

SCLinearPath::SCLinearPath(const Point& from, const Point& to, float fTime, int eType)
    : m_bAbsoluteStart(true) {
    ORV_TRACE("SCLinearPath::SCLinearPath");
    setPath(from, to, fTime, eType);
}

void SCLinearPath::setPath(const Point& from, const Point& to, float fTime, int eType) {
    ORV_TRACE("SCLinearPath::setPath");
    m_from = from;
    m_to = to;
    switch (eType) {
    case kByDuration:
        m_pTimer->setDuration(fTime, true);
        break;
    case kBySpeed:
        // A path 300 pixels long at speed 150 takes 2 seconds. Speed 0 is caught before the
        // division.
        m_pTimer->setDuration(fTime != 0.0f ? (to - from).length() / fTime : kStandstillSeconds, true);
        break;
    default:
        ORV_THROW(ORV::FatalErrorException, "Unsupported eType");
    }
    // Comes after setDuration because setFlags runs advance(0), which clamps against the stored
    // duration. A duration of 0 is done at once with progress 1, so the first apply covers the
    // whole path.
    m_pTimer->setFlags(Timer::kClamp);
}

void SCLinearPath::start(SmartPtr<Sprite> pSprite) {
    ORV_TRACE("SCLinearPath::start");
    if (m_bAbsoluteStart) {
        pSprite->setPosition(m_from);
    }
    // Without this a second start would make the next apply take back the displacement of the
    // earlier run.
    m_offset = Point(0.0f, 0.0f);
}

bool SCLinearPath::apply(SmartPtr<Sprite> pSprite) {
    ORV_TRACE("SCLinearPath::apply");
    Point displacement = (m_to - m_from) * m_pTimer->getProgress();
    // For a path of (100, 0), progress 0.25 adds 25; at progress 0.5 the displacement is 50, of
    // which 25 is already applied, so another 25 is added.
    pSprite->setPosition(pSprite->getPosition() + displacement - m_offset);
    m_offset = displacement;
    return m_pTimer->isDone();
}

// ---- SCVerticalParabola ----

SCVerticalParabola::SCVerticalParabola(const Point& from, const Point& to, float fControlY, float fDuration)
    : m_from(from), m_fDx(to.x - from.x), m_fB((fControlY - from.y) / kOneThird), m_fC(0.0f) {
    ORV_TRACE("SCVerticalParabola::SCVerticalParabola");
    // Chosen so that y reaches to.y at progress 1. With both ends at y 100 and control y 40, the
    // linear term is -180 and the quadratic 180; halfway, y is 100 - 90 + 45 = 55.
    m_fC = (to.y - from.y) - m_fB;
    m_pTimer->setDuration(fDuration, true);
    m_pTimer->setFlags(Timer::kClamp);
}

bool SCVerticalParabola::apply(SmartPtr<Sprite> pSprite) {
    ORV_TRACE("SCVerticalParabola::apply");
    float fQ = m_pTimer->getProgress();
    pSprite->setPosition(m_from.x + m_fDx * fQ, m_from.y + m_fB * fQ + m_fC * fQ * fQ);
    return m_pTimer->isDone();
}

// ---- SCVerticalProgress ----

SCVerticalProgress::SCVerticalProgress(int nTargetRows, float fSpeed, const char* pImageName)
    : m_fShown(0.0f), m_nTarget(nTargetRows), m_fSpeed(fSpeed) {
    ORV_TRACE("SCVerticalProgress::SCVerticalProgress");
    ORV::setTraceArg(pImageName);
    GameApp* pApp = GameApp::get();
    ORV_ASSERT(pApp != nullptr);
    m_pImage = pApp->getImage(pImageName);
}

bool SCVerticalProgress::update(float fDt, SmartPtr<Sprite> pSprite) {
    ORV_TRACE("SCVerticalProgress::update");
    int nOld = int(m_fShown);
    m_fShown += m_fSpeed * fDt;
    // Also snaps the count down when setTarget has lowered the target below the rows already
    // shown.
    if (m_fShown > float(m_nTarget)) {
        m_fShown = float(m_nTarget);
    }
    int nNew = int(m_fShown);
    // A new part is cut only when the whole row count changes: at 10 rows per second and steps of
    // 0.05 seconds, that is every second update.
    if (nNew != nOld && notNULL(m_pImage)) {
        // Shrunk below nothing (a negative speed), the part is empty rather than of negative
        // height.
        int nRows = nNew > 0 ? nNew : 0;
        int nH = m_pImage->getHeight();
        int nW = m_pImage->getWidth();
        // With 10 of 50 rows shown, the part is rows 40 to 50 and its insertion point is y -40.
        SmartPtr<Image> pPart = m_pImage->createSubImage(Rect(0, nH - nRows, nW, nH));
        pPart->setInsPoint(0, nRows - nH);
        pSprite->setImage(pPart);
    }
    // The exact comparison works because the clamp above assigns this very value.
    return m_fShown == float(m_nTarget);
}

// ---- SCWipe ----

SCWipe::SCWipe(int nType, bool bSplit, float fDuration, bool bRemoveWhenDone)
    : m_nType(nType), m_bSplit(bSplit), m_nHeight(0), m_nWidth(0), m_nX(0), m_nY(0),
      m_bRemoveWhenDone(bRemoveWhenDone), m_bBegun(false) {
    ORV_TRACE("SCWipe::SCWipe");
    ORV_ASSERT(nType >= 0 && nType <= 3);
    m_pTimer->setFlags(Timer::kClamp);
    // The rewind inside setDuration puts the elapsed time back to 0, whatever the clamp in
    // setFlags did with the earlier duration.
    m_pTimer->setDuration(fDuration, true);
}

SCWipe::~SCWipe() {}

void SCWipe::start(SmartPtr<Sprite> pSprite) {
    ORV_TRACE("SCWipe::start");
    // A sprite not yet in a mode begins at its first update, when the mode that ticks it can
    // take the second half.
    if (pSprite->getMode() != nullptr) {
        begin(pSprite);
    }
}

void SCWipe::begin(SmartPtr<Sprite> pSprite) {
    ORV_TRACE("SCWipe::begin");
    // Set before the early return below, so that a wipe without a split or an image does not begin
    // again and measure a sprite already cut.
    m_bBegun = true;
    m_nHeight = pSprite->getHeight();
    m_nWidth = pSprite->getWidth();
    m_pImage = pSprite->getImage();
    m_nX = pSprite->getX();
    m_nY = pSprite->getY();
    if (!m_bSplit || isNULL(m_pImage)) {
        return;
    }
    Rect first;
    Rect second;
    int nSecondX = m_nX;
    int nSecondY = m_nY;
    // Relies on the numbering: types 0 and 1 cut vertically, 2 and 3 horizontally.
    if (m_nType <= kWipeDown) {
        int nHalf = m_nHeight / 2;
        first = Rect(0, 0, m_nWidth, nHalf);
        second = Rect(0, nHalf, m_nWidth, m_nHeight);
        nSecondY += nHalf;
    } else {
        int nHalf = m_nWidth / 2;
        first = Rect(0, 0, nHalf, m_nHeight);
        second = Rect(nHalf, 0, m_nWidth, m_nHeight);
        nSecondX += nHalf;
    }
    pSprite->setImage(m_pImage->createSubImage(first));
    m_pSecond = new Sprite(m_pImage->createSubImage(second), nSecondX, nSecondY, pSprite->getZ());
    if (pSprite->getMode() != nullptr) {
        pSprite->getMode()->addSprite(m_pSecond);
    }
}

bool SCWipe::update(float fDt, SmartPtr<Sprite> pSprite) {
    ORV_TRACE("SCWipe::update");
    if (!m_bBegun) {
        begin(pSprite);
    }
    m_pTimer->advance(fDt);
    // Fraction of the picture still visible: 1 at the beginning, 0 when the clamped timer is done,
    // which makes the last cut empty.
    float fR = 1.0f - m_pTimer->getProgress();
    int nH = m_nHeight;
    int nW = m_nWidth;
    if (notNULL(m_pImage) && !m_bSplit) {
        Rect cut;
        Point pos = pSprite->getPosition();
        switch (m_nType) {
        case kWipeUp:
            cut = Rect(0, 0, nW, int(nH * fR));
            break;
        case kWipeDown:
            cut = Rect(0, int(nH - nH * fR), nW, nH);
            // The sprite moves down by as much as is cut off its top. With height 100 and a
            // quarter of the time gone, rows 25 to 100 remain and y is 25 below where the wipe
            // began.
            pos = Point(float(pSprite->getX()), m_nY + nH - nH * fR);
            break;
        case kWipeLeft:
            cut = Rect(0, 0, int(nW * fR), nH);
            break;
        default:
            cut = Rect(int(nW - nW * fR), 0, nW, nH);
            pos = Point(m_nX + nW - nW * fR, float(pSprite->getY()));
            break;
        }
        pSprite->setImage(m_pImage->createSubImage(cut));
        pSprite->setPosition(pos);
    } else if (notNULL(m_pImage)) {
        Rect first;
        Rect second;
        if (m_nType <= kWipeDown) {
            int nHalf = nH / 2;
            first = Rect(0, 0, nW, int(nHalf * fR));
            // For height 100 at half time, each half has 25 rows left: the first keeps 0 to 25,
            // the second 75 to 100 and is placed 75 below the starting y.
            second = Rect(0, int(nH - nHalf * fR), nW, nH);
        } else {
            int nHalf = nW / 2;
            first = Rect(0, 0, int(nHalf * fR), nH);
            second = Rect(int(nW - nHalf * fR), 0, nW, nH);
        }
        pSprite->setImage(m_pImage->createSubImage(first));
        m_pSecond->setImage(m_pImage->createSubImage(second));
        if (m_nType <= kWipeDown) {
            m_pSecond->setPosition(m_nX, m_nY + second.top);
        } else {
            m_pSecond->setPosition(m_nX + nW - second.getWidth(), m_nY);
        }
    }
    if (!m_pTimer->isDone()) {
        return false;
    }
    if (m_bRemoveWhenDone) {
        removeSpriteFromMode(pSprite);
        if (notNULL(m_pSecond)) {
            removeSpriteFromMode(m_pSecond);
        }
    }
    return true;
}

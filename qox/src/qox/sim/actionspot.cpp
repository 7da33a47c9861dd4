/*
 * Implements what the waitress can act on: drink fillers, a washer, coasters, characters' seats,
 * and the cash or power-ups left there. A click does not act at once: onClick queues a walk, a
 * turn where one applies, and a CmdUseTarget for the hand chosen by the mouse button. Targets
 * share a protocol: canDoAction tells whether a hand fits, getActionKind names the action, and
 * doAction carries it out, relying on that check. Mugs pass between hands, coasters, seats and
 * characters through takeMug and putMug or giveMug. ActionTarget::create builds fillers, washers
 * and coasters from text tokens.
 */
#include "qox/sim/actionspot.h"

#include "fenlow/animation/animation.h"
#include "fenlow/app/gameapp.h"
#include "fenlow/graphics/image.h"
#include "fenlow/platform/platform.h"
#include "orv2/error.h"
#include "qox/app/helpers.h"
#include "qox/sim/character.h"
#include "qox/sim/command.h"
#include "qox/sim/mug.h"
#include "qox/sim/playmode.h"
#include "qox/sim/waitress.h"

#include <cstring>

// ---- IActionTarget ----

IActionTarget::IActionTarget(PlayMode* pMode) : m_pPlayMode(pMode), m_pPlayState(pMode->getPlayState()) {}

IActionTarget::~IActionTarget() {}

// The play state keeps ownership; the targets here ask again for each use instead of storing the
// pointer.
Waitress* IActionTarget::getWaitress() const {
    return m_pPlayState->m_pWaitress.get();
}

// The canvas rectangle of a sprite's picture on the screen (placed by its insertion point);
// empty without a picture.
static Rect canvasRect(Sprite* pSprite) {
    ORV::SmartPtr<Image> pImage = pSprite->getImage();
    if (!pImage) {
        return Rect();
    }
    // The position is where the insertion point lies, so the corner is found by subtracting it. A
    // 40 by 30 picture with insertion point (10, 20) at (100, 80) covers (90, 60) to (130, 90).
    int nLeft = pSprite->getX() - pImage->getInsPointX(), nTop = pSprite->getY() - pImage->getInsPointY();
    return Rect(nLeft, nTop, nLeft + pImage->getWidth(), nTop + pImage->getHeight());
}

// The sequence an object shows when it is not highlighted: its sequence named "default" (the
// one AnimSprite::setAnimation starts), else the animation's default. (An animation without a
// declared default takes its first listed sequence as the default, which may be "highlight".)
static ORV::String restSequence(Animation* pAnim) {
    return pAnim->hasSequence("default") ? ORV::String("default") : pAnim->getDefaultSequence();
}

// A mug standing on a point: its picture's bottom centre on (x, y), at z, visible.
static void standMugAt(Mug& mug, int nX, int nY, int nZ) {
    ORV::SmartPtr<AnimSprite> pSprite = mug.getSprite();
    ORV::SmartPtr<Image> pImage = pSprite->getImage();
    int nW = pImage ? pImage->getWidth() : 0, nH = pImage ? pImage->getHeight() : 0;
    int nInsX = pImage ? pImage->getInsPointX() : 0, nInsY = pImage ? pImage->getInsPointY() : 0;
    // Adding the insertion point cancels the subtraction made in canvasRect. A 30 by 40 picture
    // with insertion point (15, 20), stood on (200, 150), gets position (200, 130) and covers x
    // 185 to 215 and y 110 to 150.
    pSprite->setPosition(nX + nInsX - nW / 2, nY + nInsY - nH);
    pSprite->setZ(nZ);
    pSprite->setVisible(true);
}

// ---- ActionSpot ----

ActionSpot::ActionSpot(PlayMode* pMode, const Rect& rect, const char* pSides)
    : IActionTarget(pMode), m_rRect(rect) {
    parseHeadingLetters(pSides, m_abSides);
}

void ActionSpot::attachSprite(ORV::SmartPtr<Sprite> pSprite) {
    // A spot takes one sprite in its life: a second call fails this assertion, and so does a null
    // sprite the next one.
    ORV_ASSERT(!m_pAttachedSprite);
    ORV_ASSERT(pSprite);
    m_pAttachedSprite = pSprite;
    // It starts in its resting look, whichever sequence the animation lists first.
    AnimSprite* pAnim = dynamic_cast<AnimSprite*>(pSprite.get());
    if (pAnim != nullptr && pAnim->getAnimation()) {
        pAnim->play(restSequence(pAnim->getAnimation().get()).c_str(), 0.0f, -1);
    }
}

void ActionSpot::setHighlight(bool bOn) {
    // Repeating the same value must not restart the running sequence from its beginning.
    if (bOn == m_bHighlighted) {
        return;
    }
    m_bHighlighted = bOn;
    // A spot whose sprite is not animated (or that has none) has nothing to play: the highlight
    // is skipped rather than treated as a broken invariant.
    AnimSprite* pAnim = dynamic_cast<AnimSprite*>(m_pAttachedSprite.get());
    if (pAnim == nullptr || !pAnim->getAnimation()) {
        return;
    }
    if (bOn) {
        // An animation without a "highlight" sequence goes on as it is, though the flag has
        // changed already.
        if (pAnim->getAnimation()->hasSequence("highlight")) {
            pAnim->play("highlight", 0.0f, -1);
        }
    } else {
        pAnim->play(restSequence(pAnim->getAnimation().get()).c_str(), 0.0f, -1);
    }
}

// Answers -1 for a miss and the sprite's z for a hit. A spot without a visible sprite cannot be
// hit, even inside its rectangle.
int ActionSpot::getHitDepth(int nX, int nY) {
    if (!m_pAttachedSprite || !m_pAttachedSprite->isVisible()) {
        return -1;
    }
    Rect canvas = canvasRect(m_pAttachedSprite.get());
    if (!canvas.contains(nX, nY)) {
        return -1;
    }
    ORV::SmartPtr<Image> pImage = m_pAttachedSprite->getImage();
    // The test uses picture coordinates: with the canvas at (90, 60), a click on (100, 75) looks
    // at pixel (10, 15). Transparent pixels miss, so what lies behind them can still be clicked.
    if (pImage->isTransparentAt(nX - canvas.left, nY - canvas.top, 0)) {
        return -1;
    }
    return m_pAttachedSprite->getZ();
}

void ActionSpot::getCentre(int& nX, int& nY) const {
    nX = (m_rRect.left + m_rRect.right) / 2;
    nY = (m_rRect.top + m_rRect.bottom) / 2;
}

int ActionSpot::getWaitressDistance() const {
    int nCx, nCy;
    getCentre(nCx, nCy);
    return manhattanDistance(getWaitress()->getX(), getWaitress()->getY(), nCx, nCy);
}

// The commands run in the order they are queued, so she has arrived and turned before the target
// is used. The click's own coordinates play no part; the walk goes to the centre of the rectangle.
void ActionSpot::onClick(int nX, int nY, int nButton) {
    // Maps allowed side i to heading (i + 2) % 4. The loop below stops at the first allowed side,
    // so a spot that allows 1 and 3 queues heading 3, from side 1.
    static const int kFacing[4] = {2, 3, 0, 1};
    int nCx, nCy;
    getCentre(nCx, nCy);
    m_pPlayMode->queueCommand(new CmdWalk(nCx, nCy));
    // Without an allowed side she keeps facing the way she faces after the walk.
    for (int i = 0; i < 4; ++i) {
        if (allowsHeading(i)) {
            m_pPlayMode->queueCommand(new CmdSetHeading(kFacing[i]));
            break;
        }
    }
    // The left button stands for the left hand and any other button for the right.
    m_pPlayMode->queueCommand(new CmdUseTarget(nButton == kMouseLeft ? H_LEFT : H_RIGHT, this));
}

// ---- GlassFiller ----

GlassFiller::GlassFiller(PlayMode* pMode, const Rect& rect, const char* pSides, int nType, int nSoundX)
    : ActionSpot(pMode, rect, pSides), m_nType(nType), m_nSoundX(nSoundX) {}

bool GlassFiller::canDoAction(int nHand) {
    ORV::SmartPtr<Mug> pMug = getWaitress()->getMug(nHand);
    // The mug must be of this filler's own type, so a coffee mug is refused at the beer tap. A
    // partly drunk mug passes as long as it does not count as full.
    return pMug && pMug->getType() == m_nType && !pMug->isFull();
}

int GlassFiller::getActionKind(int nHand) {
    return canDoAction(nHand) ? kActionFill : kActionNone;
}

int GlassFiller::getDistance(int nHand) {
    return getWaitressDistance();
}

// Needs canDoAction to hold for the hand, since the mug is used directly.
void GlassFiller::doAction(int nHand) {
    ORV::SmartPtr<Mug> pMug = getWaitress()->getMug(nHand);
    pMug->fill();
    if (m_nType == Mug::kBeer) {
        ++m_pPlayState->m_nBeerFills;
        m_pPlayMode->playSound(kSoundBeer, m_nSoundX);
        // What counts is the power-up active at the moment of filling. The mark stays on the mug
        // when the power-up ends, and coffee never gets it here.
        if (m_pPlayState->m_nActivePowerup == PlayState::kPowerupCoffeePill) {
            pMug->setSobering(true);
        }
    } else {
        m_pPlayMode->playSound(kSoundCoffee, m_nSoundX);
    }
}

// ---- GlassWasher ----

GlassWasher::GlassWasher(PlayMode* pMode, const Rect& rect, const char* pSides)
    : ActionSpot(pMode, rect, pSides) {}

bool GlassWasher::canDoAction(int nHand) {
    ORV::SmartPtr<Mug> pMug = getWaitress()->getMug(nHand);
    // Refuses only a mug that is both clean and empty. A clean mug with a drink in it is accepted,
    // and so is an empty dirty one.
    return pMug && !(pMug->isClean() && pMug->isEmpty());
}

// Unlike GlassFiller, which answers kActionNone, this asserts that the action is possible, so ask
// canDoAction first.
int GlassWasher::getActionKind(int nHand) {
    const int eHand = nHand;
    // clang-format off
    ORV_ASSERT(canDoAction(eHand));
    // clang-format on
    return kActionWash;
}

int GlassWasher::getDistance(int nHand) {
    return getWaitressDistance();
}

void GlassWasher::doAction(int nHand) {
    ORV::SmartPtr<Mug> pMug = getWaitress()->getMug(nHand);
    ORV_ASSERT(pMug);
    pMug->wash();
    // GlassFiller only sets this mark and does not clear it, so it is removed here together with
    // the drink.
    pMug->setSobering(false);
    int nCx, nCy;
    getCentre(nCx, nCy);
    m_pPlayMode->playSound(kSoundWash, nCx);
}

// ---- GlassSpot ----

GlassSpot::GlassSpot(PlayMode* pMode, int nX, int nY, int nZ)
    : IActionTarget(pMode), m_nZ(nZ), m_nX(nX), m_nY(nY) {
    // The remainder is 0 or 1, which picks one of two coaster animations at random.
    ORV::String sCoaster = ORV::String::format("posavasos%d.anim", gameRand() % 2);
    // The coaster's z is two less than the nZ that mugs on this spot receive, which keeps the two
    // apart in depth.
    m_pCoaster = new AnimSprite(pMode->getApp()->getAnimation(sCoaster.c_str()), nX, nY, nZ - 2);
    m_pCoaster->play(restSequence(m_pCoaster->getAnimation().get()).c_str(), 0.0f, -1);
    pMode->addSprite(m_pCoaster.get());
    m_bMarkable = true;
}

GlassSpot::~GlassSpot() {}

// onClick sends her to this point, so it has to be set before the spot can be clicked;
// ActionTarget::create does so before it adds the click listener.
void GlassSpot::setUsePoint(int nStandX, int nStandY, int nHeading) {
    m_nStandX = nStandX;
    m_nStandY = nStandY;
    m_nHeading = nHeading;
}

void GlassSpot::putMug(ORV::SmartPtr<Mug> pMug, bool bRandomTurn) {
    ORV_ASSERT(pMug);
    // A spot holds one mug. Putting a second one would drop the reference to the first, so callers
    // check hasMug or canDoAction beforehand.
    ORV_ASSERT(!hasMug());
    m_pMug = pMug;
    pMug->setDrinkFrame(0);
    // Mugs from the scene description are turned at random, one of frames 0 to 3; a mug the
    // waitress sets down keeps its frame. This comes before standMugAt, which measures the picture
    // shown at that moment.
    if (bRandomTurn) {
        pMug->setStandFrame(gameRand() % 4);
    }
    standMugAt(*pMug, m_nX, m_nY, m_nZ);
}

// Returns null when the spot is empty. The sprite is neither moved nor hidden here; that is left
// to whoever receives the mug.
ORV::SmartPtr<Mug> GlassSpot::takeMug() {
    ORV::SmartPtr<Mug> pMug = m_pMug;
    m_pMug = nullptr;
    return pMug;
}

bool GlassSpot::canDoAction(int nHand) {
    // True in two cases: an empty hand with a mug on the spot (take), or a full hand with a free
    // spot (serve). Two mugs or none at all give false.
    return getWaitress()->isHandEmpty(nHand) == hasMug();
}

int GlassSpot::getActionKind(int nHand) {
    const int eHand = nHand;
    // clang-format off
    ORV_ASSERT(canDoAction(eHand));
    // clang-format on
    return hasMug() ? kActionTake : kActionServe;
}

// Measured from the hand and not from the waitress, so her two hands can be at different distances
// from the same spot.
int GlassSpot::getDistance(int nHand) {
    int nX, nY;
    getWaitress()->getHandPosition(nX, nY, nHand);
    return manhattanDistance(nX, nY, m_nX, m_nY);
}

// The highlight has to go off before the mug moves, because setHighlight picks mug or coaster by
// what is on the spot at that moment. Done after a take, it would address the coaster and leave
// the mug in her hand lit.
void GlassSpot::doAction(int nHand) {
    const int eHand = nHand;
    // clang-format off
    ORV_ASSERT(canDoAction(eHand));
    // clang-format on
    setHighlight(false);
    // hasMug is asked once, before the exchange; afterwards it would give the opposite answer.
    int nEvent;
    if (hasMug()) {
        getWaitress()->putMug(nHand, takeMug());
        nEvent = kSoundPickup;
    } else {
        putMug(getWaitress()->takeMug(nHand), false);
        nEvent = kSoundSetGlass;
    }
    m_pPlayMode->playSound(nEvent, m_nX);
    setMarked(false);
}

void GlassSpot::setHighlight(bool bOn) {
    // Besides saving work, this keeps addAnimatedSprite and removeAnimatedSprite in pairs for an
    // empty spot that is switched on or off repeatedly.
    if (bOn == m_bHighlighted) {
        return;
    }
    m_bHighlighted = bOn;
    if (hasMug()) {
        m_pMug->setHighlight(bOn);
    } else if (bOn) {
        m_pCoaster->play("highlight", 0.0f, -1);
        m_pPlayMode->addAnimatedSprite(m_pCoaster);
    } else {
        m_pCoaster->play(restSequence(m_pCoaster->getAnimation().get()).c_str(), 0.0f, -1);
        m_pPlayMode->removeAnimatedSprite(m_pCoaster);
    }
}

int GlassSpot::getHitDepth(int nX, int nY) {
    Sprite* pSprite = hasMug() ? static_cast<Sprite*>(m_pMug->getSprite().get()) : m_pCoaster.get();
    // The whole picture rectangle counts, transparent pixels included, unlike ActionSpot. That
    // makes a small mug or coaster easier to hit.
    return canvasRect(pSprite).contains(nX, nY) ? pSprite->getZ() : -1;
}

void GlassSpot::onClick(int nX, int nY, int nButton) {
    m_pPlayMode->queueCommand(new CmdWalk(m_nStandX, m_nStandY));
    m_pPlayMode->queueCommand(new CmdSetHeading(m_nHeading));
    m_pPlayMode->queueCommand(new CmdUseTarget(nButton == kMouseLeft ? H_LEFT : H_RIGHT, this));
}

// ---- Pick-ups ----

PickableObject::PickableObject(PlayMode* pMode, int nX, int nY, int nZ) : m_pPlayMode(pMode) {
    // The sprite starts without an animation; the derived constructors supply it through setLook.
    m_pSprite = new AnimSprite(ORV::SmartPtr<Animation>(), nX, nY, nZ);
    pMode->addSprite(m_pSprite.get());
}

void PickableObject::setLook(const char* pAnimName) {
    m_pSprite->setAnimation(m_pPlayMode->getApp()->getAnimation(pAnimName));
    int nFrames = m_pSprite->getFrameCount("default");
    m_pSprite->play("default", 0.0f, -1);
    // Each object shows one random still frame: play selects the sequence, setFrame the frame in
    // it, and stop holds it there. With 4 frames the choice is 0 to 3; the test on nFrames avoids
    // a remainder by zero.
    m_pSprite->setFrame(nFrames > 0 ? gameRand() % nFrames : 0, -1.0f);
    m_pSprite->stop();
}

PaymentObject::PaymentObject(PlayMode* pMode, int nX, int nY, int nZ, int nAmount)
    : PickableObject(pMode, nX, nY, nZ), m_nAmount(nAmount) {
    setLook("cash.anim");
}

void PaymentObject::pickUp(ORV::SmartPtr<CharacterSpot> pSpot) {
    m_pPlayMode->removeSprite(m_pSprite.get());
    // The money is booked under the index of the seat where it lay.
    m_pPlayMode->addMoney(pSpot->getIndex(), m_nAmount, 0);
}

PowerupObject::PowerupObject(PlayMode* pMode, int nX, int nY, int nZ, int nPowerup)
    : PickableObject(pMode, nX, nY, nZ), m_nPowerup(nPowerup) {
    static const char* const kCodes[4] = {"ts", "hh", "sh", "cp"};
    // The mask keeps the index within the four codes, so 5 would show "hh"; m_nPowerup itself
    // keeps the value it was given.
    setLook(ORV::String::format("powerup_%s.anim", kCodes[nPowerup & 3]).c_str());
}

void PowerupObject::pickUp(ORV::SmartPtr<CharacterSpot> pSpot) {
    m_pPlayMode->activatePowerup(m_nPowerup);
}

// ---- CharacterSpot ----

CharacterSpot::CharacterSpot(PlayMode* pMode, const Rect& rect, const char* pSides, int nIndex, int nMugX,
                             int nMugY, int nMugZ, int nRowY)
    : IActionTarget(pMode), m_rRect(rect), m_nIndex(nIndex), m_nMugZ(nMugZ), m_nMugX(nMugX), m_nMugY(nMugY),
      m_nRowY(nRowY) {
    m_bMarkable = true;
}

CharacterSpot::~CharacterSpot() {}

ORV::SmartPtr<Character> CharacterSpot::getCharacter() const {
    return m_pChar;
}

void CharacterSpot::getPlacement(int& nX, int& nY, int& nZ) {
    nX = m_nMugX;
    nY = m_nMugY;
    nZ = m_nMugZ;
}

// A mug standing on the free seat moves along; a mug the character holds is not touched.
void CharacterSpot::setPlacement(int nX, int nY, int nZ) {
    m_nMugX = nX;
    m_nMugY = nY;
    m_nMugZ = nZ;
    placeOwnMug();
}

void CharacterSpot::placeOwnMug() {
    if (!m_pMug) {
        return;
    }
    standMugAt(*m_pMug, m_nMugX, m_nMugY, m_nMugZ);
}

// A mug can be in either of two holders: m_pMug while the seat is free, or the character once one
// sits there. seatCharacter and releaseCharacter hand it over, so that it is not left in the wrong
// one.
bool CharacterSpot::hasMug() {
    return m_pMug || (m_pChar && m_pChar->hasMug());
}

ORV::SmartPtr<Mug> CharacterSpot::getMug() {
    return m_pChar ? m_pChar->getMug() : m_pMug;
}

ORV::SmartPtr<Mug> CharacterSpot::takeMug() {
    // While someone sits here, only the character's mug is looked at, and m_pMug is expected to be
    // null.
    if (m_pChar) {
        return m_pChar->takeMug();
    }
    ORV::SmartPtr<Mug> pMug = m_pMug;
    m_pMug = nullptr;
    return pMug;
}

void CharacterSpot::putMug(ORV::SmartPtr<Mug> pMug) {
    ORV_ASSERT(!hasMug());
    ORV_ASSERT(pMug);
    if (m_pChar) {
        m_pChar->giveMug(pMug);
    } else {
        m_pMug = pMug;
        placeOwnMug();
    }
}

bool CharacterSpot::canDoAction(int nHand) {
    bool bEmptyHand = getWaitress()->isHandEmpty(nHand);
    if (m_pChar) {
        // With a character present, an empty hand depends on whether the character lets the mug
        // go, not merely on having one. A full hand needs the character to be without a mug. A
        // free seat follows the same rule as GlassSpot.
        return bEmptyHand ? m_pChar->canGiveMug() : !hasMug();
    }
    return bEmptyHand == hasMug();
}

int CharacterSpot::getActionKind(int nHand) {
    if (!canDoAction(nHand)) {
        return kActionNone;
    }
    return hasMug() ? kActionTake : kActionServe;
}

bool CharacterSpot::waitressInside() const {
    Waitress* pWaitress = getWaitress();
    // No waitress counts as outside, so getDistance and hasPickables can be asked before she
    // exists.
    return pWaitress != nullptr && m_rRect.contains(pWaitress->getX(), pWaitress->getY());
}

// Nearness is all or nothing: 0 anywhere in the rectangle and 99999 outside it, the same for both
// hands.
int CharacterSpot::getDistance(int nHand) {
    return waitressInside() ? 0 : 99999;
}

void CharacterSpot::doAction(int nHand) {
    const int eHand = nHand;
    // clang-format off
    ORV_ASSERT(canDoAction(eHand));
    // clang-format on
    setHighlight(false);
    // The kind is read before anything moves, since it depends on hasMug. The highlight is already
    // off by then, while getMug could still find the mug that was lit.
    if (getActionKind(nHand) == kActionTake) {
        m_pPlayMode->playSound(kSoundPickup, m_nMugX);
        getWaitress()->putMug(nHand, takeMug());
    } else {
        m_pPlayMode->playSound(kSoundSetGlass, m_nMugX);
        putMug(getWaitress()->takeMug(nHand));
    }
    setMarked(false);
}

// There is no early return for an unchanged value: each call asks canGiveMug again, so a repeated
// call can light a mug the character has become ready to give, or darken one that is no longer
// available.
void CharacterSpot::setHighlight(bool bOn) {
    m_bHighlighted = bOn;
    if (!hasMug()) {
        return;
    }
    getMug()->setHighlight(bOn && (!m_pChar || m_pChar->canGiveMug()));
}

bool CharacterSpot::hasPickables() {
    return waitressInside() && !m_lPickables.isEmpty();
}

void CharacterSpot::collectPickables() {
    // Holds a reference to this spot while the pick-ups run, and is also what they receive as
    // their seat. Building it from the plain pointer relies on the reference count living in the
    // object.
    ORV::SmartPtr<CharacterSpot> pSelf(this);
    // A pick-up may lead the play screen to leave more: those wait for the next stop.
    ORV::List<ORV::SmartPtr<PickableObject>> lObjects = m_lPickables;
    m_lPickables.clear();
    for (auto* pNode = lObjects.getHeadNode(); pNode != nullptr; pNode = pNode->next) {
        pNode->value->pickUp(pSelf);
    }
}

int CharacterSpot::getHitDepth(int nX, int nY) {
    if (m_pChar && canvasRect(m_pChar->getBodySprite().get()).contains(nX, nY)) {
        return 1;
    }
    // The seat can also be hit in a band 40 pixels high across its width, edges included: with a
    // row at 300, y 300 to 340 counts. This works for a free seat too.
    if (m_rRect.left <= nX && nX <= m_rRect.right && m_nRowY <= nY && nY <= m_nRowY + 40) {
        return 1;
    }
    return -1;
}

void CharacterSpot::onClick(int nX, int nY, int nButton) {
    // Ten pixels above the bottom edge, in the middle: a rectangle from x 100 to 180 with bottom
    // 420 gives (140, 410). The goal must lie inside the rectangle, or waitressInside stays false
    // on arrival.
    m_pPlayMode->queueCommand(new CmdWalk((m_rRect.left + m_rRect.right) / 2, m_rRect.bottom - 10));
    m_pPlayMode->queueCommand(new CmdSetHeading(kNorth));
    m_pPlayMode->queueCommand(new CmdUseTarget(nButton == kMouseLeft ? H_LEFT : H_RIGHT, this));
}

void CharacterSpot::seatCharacter(ORV::SmartPtr<Character> pChar) {
    int nX, nY, nZ;
    pChar->getMugPlacement(nX, nY, nZ);
    // The seat's mug point is 15 pixels below the character's own, and it stays there after the
    // character leaves.
    setPlacement(nX, nY + 15, nZ);
    if (m_pMug) {
        m_pMug->setHighlight(false);
        // The waiting mug is handed over before m_pChar is set. Once it is set, takeMug would ask
        // the character instead, and the mug in m_pMug would be stranded.
        pChar->giveMug(takeMug());
    }
    m_pChar = pChar;
}

void CharacterSpot::releaseCharacter(ORV::SmartPtr<Character> pChar) {
    ORV_ASSERT(m_pChar == pChar);
    // Cleared first, so that putMug sets the mug on the seat instead of giving it back to the
    // character. The by-value parameter keeps the character alive for the calls below.
    m_pChar = nullptr;
    if (pChar->hasMug()) {
        putMug(pChar->takeMug());
    }
    int nPayment = pChar->getPayment();
    // A payment of zero or less leaves no cash object. The cash is placed relative to the seat's
    // mug point.
    if (nPayment > 0) {
        addPickable(new PaymentObject(m_pPlayMode, m_nMugX + 20, m_nMugY + 12, m_nMugZ - 1, nPayment));
    }
}

// ---- ActionTarget::create ----

ORV::SmartPtr<IActionTarget> ActionTarget::create(PlayMode* pMode, const ORV::List<ORV::String>& lTokens) {
    ORV_TRACE("ActionTarget::create");
    const ORV::String& sKind = lTokens[0];
    // Reads one token as a whole number. The positions depend on the kind in token 0, so a changed
    // order of tokens must be matched in its branch below.
    auto number = [&](int i) { return ORV::toInt(lTokens[i].c_str()); };
    if (sKind == "filler" || sKind == "washer") {
        Rect rect(number(2), number(3), number(4), number(5), true);
        ActionSpot* pSpot;
        int nSpriteToken;
        if (sKind == "filler") {
            const ORV::String& sDrink = lTokens[9];
            int nType;
            if (sDrink == "beer") {
                nType = Mug::kBeer;
            } else if (sDrink == "coffee") {
                nType = Mug::kCoffee;
            } else {
                // Thrown before the spot is created, so there is nothing to release; it also means
                // nType has a value whenever the constructor is reached.
                ORV_THROW(
                    ORV::BadParmException,
                    ORV::String::format("ActionTarget::create() : unknown filler type '%s'", sDrink.c_str())
                        .c_str());
            }
            // For a filler, token 6 is the sound's x, 9 the drink and 10 the optional sprite;
            // tokens 7 and 8 are not read.
            pSpot = new GlassFiller(pMode, rect, lTokens[1].c_str(), nType, number(6));
            nSpriteToken = 10;
        } else {
            pSpot = new GlassWasher(pMode, rect, lTokens[1].c_str());
            nSpriteToken = 6;
        }
        // Takes hold of the spot before the calls below, so an exception from one of them releases
        // it.
        ORV::SmartPtr<IActionTarget> pHold(pSpot);
        // The sprite is optional: a filler needs at least 11 tokens to have one, a washer 7.
        if (lTokens.getLength() > nSpriteToken) {
            pSpot->attachSprite(pMode->getSceneSprite(lTokens[nSpriteToken].c_str()));
        }
        pMode->addClickListener(pSpot);
        return pHold;
    }
    if (sKind == "glassspot") {
        GlassSpot* pSpot = new GlassSpot(pMode, number(1), number(2), number(3));
        ORV::SmartPtr<IActionTarget> pHold(pSpot);
        pSpot->setUsePoint(number(4), number(5), abbrToHeading(lTokens[6].c_str()));
        if (lTokens.getLength() > 7) {
            ORV::SmartPtr<Mug> pMug(Mug::create(pMode, lTokens[7].c_str()));
            // Mug::create may yield nothing, in which case the spot simply starts empty. Otherwise
            // the mug is also entered in the play state's list of mugs.
            if (pMug) {
                pSpot->putMug(pMug, true);
                pMode->getPlayState()->m_lMugs.append(pMug);
            }
        }
        pMode->addClickListener(pSpot);
        return pHold;
    }
    ORV_THROW(ORV::BadParmException,
              ORV::String::format("ActionTarget::create() : unknown action target type '%s'", sKind.c_str())
                  .c_str());
}

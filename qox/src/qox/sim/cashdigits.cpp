/*
 * Draws an integer as a row of digit pictures with an optional red and green bar below. The
 * constructor cuts the pictures from one strip and builds the table cells once; after that,
 * setValue only swaps images on the existing sprites. The bar's sprite and image exist only when
 * the maximum is positive, so a non-null bar image also means that dividing by the maximum is
 * allowed.
 */
#include "qox/sim/cashdigits.h"

#include "fenlow/app/gamemode.h"
#include "fenlow/core/color.h"

namespace {
// The cell alignment of the digits and the bar layers: left, top.
constexpr int kAlignLeftTop = Table::kAlignLeft | Table::kAlignTop;

// A minus sign of one digit's size in the strip's colours: a white bar with a blue outline,
// across the middle.
ORV::SmartPtr<Image> makeMinus(GameMode* pMode, int nW, int nH) {
    ORV::SmartPtr<Image> pImage = pMode->createImage(nW, nH, 1);
    pImage->fill(Color(0, 0, 0, 0));
    // The right edge is exclusive: for a 20 pixel wide digit the bar covers x 4 to 15, and its six
    // rows straddle the middle of the height.
    int nLeft = nW / 5, nRight = nW - nW / 5, nTop = nH / 2 - 3;
    for (int y = nTop; y < nTop + 6 && y < nH; ++y) {
        for (int x = nLeft; x < nRight; ++x) {
            bool bEdge = y == nTop || y == nTop + 5 || x == nLeft || x == nRight - 1;
            pImage->setPixel(x, y, bEdge ? Color(45, 106, 142, 255) : Color(255, 255, 255, 255));
        }
    }
    return pImage;
}
} // namespace

CashDigits::CashDigits(GameMode* pMode, int nDigits, int nMaximum)
    : Table(pMode), m_nDigits(nDigits), m_nMaximum(nMaximum) {
    ORV::SmartPtr<Image> pStrip = pMode->getImage("cash_digits");
    int nDigitW = pStrip->getWidth() / 10;
    for (int d = 0; d < 10; ++d) {
        m_apDigits[d] = pStrip->createSubImage(d * nDigitW, 0, nDigitW, pStrip->getHeight());
    }
    m_apDigits[10] = makeMinus(pMode, nDigitW, pStrip->getHeight());
    for (int i = 0; i < m_nDigits; ++i) {
        ORV::SmartPtr<Sprite> pSprite(new Sprite(m_apDigits[0], 0, 0, 0));
        pMode->addSprite(pSprite);
        newCell(1);
        addToCell(pSprite, kAlignLeftTop);
        m_lDigitSprites.append(pSprite);
    }
    if (m_nMaximum > 0) {
        // The layout must be computed before the bar is added, because the width of the digit row
        // alone sets the bar's length.
        updateLayout();
        int nW = 0, nH = 0;
        getSize(nW, nH);
        newRow();
        newCell(m_nDigits);
        ORV::SmartPtr<Image> pTrack = pMode->createImage(nW, 3, 0);
        pTrack->fill(Color(255, 0, 0, 255));
        ORV::SmartPtr<Sprite> pTrackSprite(new Sprite(pTrack, 0, 0, 0));
        pMode->addSprite(pTrackSprite);
        addToCell(pTrackSprite, kAlignLeftTop);
        m_pBarImage = pMode->createImage(nW, 3, 0);
        m_pBarImage->fill(Color(0, 255, 0, 255));
        m_pBarSprite = new Sprite(m_pBarImage->createSubImage(0, 0, 1, 3), 0, 0, 0);
        pMode->addSprite(m_pBarSprite);
        // Track and green part share one cell with the same alignment, so they overlap instead of
        // standing side by side.
        addToCell(m_pBarSprite, kAlignLeftTop);
    }
    setVisible(true);
}

CashDigits::~CashDigits() = default;

void CashDigits::setSize(int, int) {}

void CashDigits::setValue(int nValue) {
    m_nValue = nValue;
    // In 64 bits, so that the magnitude of the lowest int is representable.
    long long nRest = nValue < 0 ? -static_cast<long long>(nValue) : nValue;
    // Digits are peeled off from the right: 1234 in three cells shows 234, and -57 in four shows
    // minus, 0, 5, 7.
    int i = m_nDigits - 1;
    for (auto* pNode = m_lDigitSprites.getTailNode(); pNode != nullptr; pNode = pNode->prev, --i) {
        if (nValue < 0 && i == 0) {
            pNode->value->setImage(m_apDigits[10]);
        } else {
            pNode->value->setImage(m_apDigits[nRest % 10]);
        }
        nRest /= 10;
    }
    if (m_pBarImage) {
        int nFull = m_pBarImage->getWidth();
        // Dividing as double keeps the fraction: 50 of 200 on an 80 pixel bar gives 20 pixels.
        int nW = static_cast<int>(nFull * (static_cast<double>(m_nValue) / m_nMaximum));
        nW = nW < 0 ? 0 : nW > nFull ? nFull : nW;
        m_pBarSprite->setImage(m_pBarImage->createSubImage(0, 0, nW, 3));
    }
}

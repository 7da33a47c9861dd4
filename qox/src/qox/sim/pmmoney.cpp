// The play screen's money, bonus stars and power-ups: the day's sales and the money display,
// the stars that rise over a serve, the power-up items that appear at the customers' spots and
// what they do while in effect, and the cheat words typed during a day.
#include "qox/sim/playmode.h"

#include "fenlow/app/gameapp.h"
#include "fenlow/graphics/image.h"
#include "qox/app/helpers.h"
#include "qox/app/qoxplayer.h"
#include "qox/screens/powerupinfo.h"
#include "qox/sim/actionspot.h"
#include "qox/sim/cashdigits.h"
#include "qox/sim/character.h"
#include "qox/sim/mug.h"
#include "qox/sim/waitress.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <string>

namespace {
// Power-up durations and time-stop scales by difficulty, and which power-ups may appear at each
// difficulty.
const float kPowerupDuration[4] = {60.0f, 30.0f, 15.0f, 5.0f};
// Divisors of the simulation's frame time, indexed by difficulty: at 3.0 a frame of 0.03 seconds
// moves the day on by 0.01.
const float kTimeStopScale[4] = {6.0f, 4.5f, 3.0f, 1.0f};
// On impossible nothing is allowed, and the time stop appears on hard alone. Easy and medium
// therefore choose among the other three, hard among all four.
bool powerupAllowed(int nPowerup, int nDifficulty) {
    if (nDifficulty == PlayState::kDifficultyImpossible) {
        return false;
    }
    return nPowerup != PlayState::kPowerupTimeStop || nDifficulty == PlayState::kDifficultyHard;
}
// Keeps the value a valid index into the four-entry tables above: -1 becomes 0 and 7 becomes 3.
int clampDifficulty(int n) {
    return std::min(PlayState::kDifficultyImpossible, std::max(PlayState::kDifficultyEasy, n));
}
// The lowest z of bonus stars.
constexpr int kBonusStarZ = 900;
} // namespace

void PlayMode::removeCharacter(ORV::SmartPtr<Character> pChar) {
    m_pSpawner->release(pChar);
}

// Books a tip and an amount in one step; an amount of 100 with a tip of 20 raises the sales by
// 120. A spot index out of range, or a spot not there, is no error: star and sound then use the
// middle of the screen. A negative amount lowers the sales and sounds as a mistake.
void PlayMode::addMoney(int nSpot, int nTip, int nAmount) {
    int nX = 320, nY = 240, nZ = 3;
    if (nSpot >= 0 && nSpot < m_State.m_lCharSpots.getLength() && m_State.m_lCharSpots.get(nSpot)) {
        m_State.m_lCharSpots.get(nSpot)->getPlacement(nX, nY, nZ);
    }
    m_State.m_nSales += nTip + nAmount;
    if (nTip != 0) {
        // The star is silent because the register or mistake sound follows at once.
        spawnBonusStar(nX, nY, nZ, "money", getImage("text_bonus_bt"), 0.0f, false);
    }
    playSound(nAmount < 0 ? kSoundMistake : kSoundRegister, nX);
    updateMoneyDisplay();
}

void PlayMode::updateMoneyDisplay() {
    if (m_pCashDigits) {
        m_pCashDigits->setValue(m_State.m_nSales);
    }
}

ORV::SmartPtr<CashDigits> PlayMode::getCashDigits() const {
    return m_pCashDigits;
}

// Two stars give a gold one, one gives a silver one, and any other number gives none. The spot
// index must be valid, as it is not checked here.
void PlayMode::showServeBonus(int nSpot, int nStars, bool bClean) {
    int nX, nY, nZ;
    m_State.m_lCharSpots.get(nSpot)->getPlacement(nX, nY, nZ);
    float fDelay = 0.0f;
    if (nStars == 2 || nStars == 1) {
        spawnBonusStar(nX, nY, nZ, nStars == 2 ? "gold" : "silver", getImage("text_bonus_fs"), 0.0f, true);
        // The bubble waits so that it does not cover the first star: at 80 pixels per second that
        // star is about 48 pixels higher after 0.6 seconds. Without a first star the bubble rises
        // at once.
        fDelay = 0.6f;
    }
    if (bClean) {
        spawnBonusStar(nX, nY, nZ, "bubble", getImage("text_bonus_cc"), fDelay, true);
    }
}

void PlayMode::spawnBonusStar(int nX, int nY, int nZ, const char* pKind, ORV::SmartPtr<Image> pText,
                              float fDelay, bool bWithSound) {
    // The counter's taps and machines stand in front of the customers' row: a star and its
    // text rise above the scenery (below the HUD) so that they stay readable.
    nZ = std::max(nZ, kBonusStarZ);
    ORV::SmartPtr<BonusStar> pStar(new BonusStar());
    pStar->m_pStar = new AnimSprite(
        getApp()->getAnimation(ORV::String::format("bonus_%s.anim", pKind).c_str()), nX, nY, nZ);
    // The sprite is held in two lists: this one drives its animation, m_lBonusStars its rise. Both
    // must let go of it at the end.
    m_lStarSprites.append(pStar->m_pStar);
    addSprite(pStar->m_pStar.get());
    pText->setInsPoint(pText->getWidth() / 2, pText->getHeight() / 2);
    // Over a customer at either end of the row a text is wider than the room beside the star:
    // it is moved in to stay whole on the screen (the star stays over the customer).
    const int nTextX =
        std::max(pText->getWidth() / 2,
                 std::min(nX, getApp()->getScreenWidth() - (pText->getWidth() - pText->getWidth() / 2)));
    // The text is anchored at its middle. On a screen 640 wide, a text of 100 over a customer at x
    // 610 is moved to 590, and one at x 20 to 50. It lies one level above its star.
    pStar->m_pText = new Sprite(pText, nTextX, nY, nZ + 1);
    addSprite(pStar->m_pText);
    pStar->m_fY = static_cast<float>(nY);
    pStar->m_fDelay = fDelay;
    pStar->m_bShown = fDelay < 0.001f;
    pStar->m_bWithSound = bWithSound;
    pStar->m_pStar->setVisible(pStar->m_bShown);
    pStar->m_pText->setVisible(pStar->m_bShown);
    // A delayed star stays silent here; updateBonusStars plays its sound when it appears.
    if (pStar->m_bShown && bWithSound) {
        playSound(kSoundStars, nX);
    }
    m_lBonusStars.append(pStar);
}

void PlayMode::updateBonusStars(float fDt) {
    for (auto* pNode = m_lStarSprites.getHeadNode(); pNode != nullptr; pNode = pNode->next) {
        pNode->value->update(fDt);
    }
    // Runs backwards because finished stars are removed on the way, which would shift the entries
    // a forward loop has yet to visit.
    for (int i = m_lBonusStars.getLength() - 1; i >= 0; --i) {
        BonusStar& star = *m_lBonusStars.get(i);
        // A waiting star neither shows nor rises. It appears in the first call after its delay has
        // run out, so it starts from its full height at the customer.
        if (star.m_fDelay > 0.0f) {
            star.m_fDelay -= fDt;
            continue;
        }
        if (!star.m_bShown) {
            star.m_pStar->setVisible(true);
            star.m_pText->setVisible(true);
            star.m_bShown = true;
            if (star.m_bWithSound) {
                playSound(kSoundStars, star.m_pStar->getX());
            }
        }
        // The height is kept as a float because a frame's share of 80 pixels per second is often
        // under one pixel, and whole numbers would lose it. The sprites are moved only when the
        // whole pixel changes.
        star.m_fY -= fDt * 80.0f;
        int nY = static_cast<int>(star.m_fY);
        if (nY != star.m_pStar->getY()) {
            star.m_pStar->setPosition(star.m_pStar->getX(), nY);
            star.m_pText->setPosition(star.m_pText->getX(), nY);
        }
        // A star ends when its picture or its text would leave the top of the screen, or, on a
        // tutorial day, reach the hint line there: both stay whole and readable to the end.
        const int nHalf = std::max(star.m_pText->getImage() ? star.m_pText->getImage()->getHeight() : 0,
                                   star.m_pStar->getImage() ? star.m_pStar->getImage()->getHeight() : 0) /
                          2;
        if (star.m_fY - static_cast<float>(nHalf) < static_cast<float>(bonusCeiling())) {
            // Without this removal the animation list would hold the finished star and go on
            // updating it.
            int nIndex = m_lStarSprites.indexOf(star.m_pStar);
            if (nIndex >= 0) {
                m_lStarSprites.removeAt(nIndex);
            }
            removeSprite(star.m_pStar.get());
            removeSprite(star.m_pText);
            m_lBonusStars.removeAt(i);
        }
    }
}

// Collects typed characters and looks for a cheat word at their end, whatever the case. Only the
// last 10 are kept, which leaves room for the longest word, SLOWDOWN with 8. Always returns false.
bool PlayMode::onChar(int nChar) {
    m_sTyped = m_sTyped + ORV::String::format("%c", static_cast<char>(nChar));
    std::string sTyped(m_sTyped.c_str());
    if (sTyped.size() > 10) {
        sTyped.erase(0, sTyped.size() - 10);
    }
    std::transform(sTyped.begin(), sTyped.end(), sTyped.begin(),
                   [](char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); });
    m_sTyped = sTyped.c_str();
    auto typed = [&](const char* pWord) {
        size_t nLength = std::strlen(pWord);
        if (sTyped.size() < nLength || sTyped.compare(sTyped.size() - nLength, nLength, pWord) != 0) {
            return false;
        }
        // Emptying the text lets a word fire once and not again with the next character. This
        // happens even if the word has no effect in the current mode.
        m_sTyped = "";
        return true;
    };
    if (typed("PASS")) {
        // Only a story day can be passed, and only while it is not already ending. Time and sales
        // are set before finishDay, which works out the day's result from them.
        if (m_State.m_nPlayMode == PlayState::kModeStory && m_nNextOnFocus != kNextLeave) {
            m_State.m_fElapsed = m_State.m_fDayLength;
            m_State.m_nSales = m_State.m_nSalesGoal;
            updateMoneyDisplay();
            finishDay();
        }
    } else if (typed("SOAPY")) {
        cheatPowerup(PlayState::kPowerupSoapHands);
    } else if (typed("AWAKE")) {
        cheatPowerup(PlayState::kPowerupCoffeePill);
    } else if (typed("HAPPY")) {
        cheatPowerup(PlayState::kPowerupHappyHour);
    } else if (typed("SLOWDOWN")) {
        cheatPowerup(PlayState::kPowerupTimeStop);
    }
    return false;
}

void PlayMode::cheatPowerup(int nPowerup) {
    trySpawnPowerup(m_State.m_lCharSpots.get(m_Random.nextInt(0, PlayState::kSpotCount - 1)), nPowerup);
    // Set whether or not a power-up appeared; trySpawnPowerup may refuse, for example while
    // another one is in effect.
    m_State.m_bCheated = true;
}

// The customer's index is also the index of the spot, as both lists run by spot. A customer no
// longer in the list brings no power-up.
void PlayMode::onMugEmptied(ORV::SmartPtr<Character> pChar) {
    int i = m_State.m_lCharacters.indexOf(pChar);
    if (i >= 0) {
        trySpawnPowerup(m_State.m_lCharSpots.get(i), kPowerupAny);
    }
}

// Puts a power-up at a spot, by a 5 percent chance or, for a given one, without chance. There is
// never more than one: an icon still waiting or an effect still running blocks the next. Tutorial
// days have none.
void PlayMode::trySpawnPowerup(ORV::SmartPtr<CharacterSpot> pSpot, int nPowerup) {
    if (m_State.m_nPlayMode == PlayState::kModeTutorial || !pSpot) {
        return;
    }
    // Drawn also for a given power-up, so that a cheat word moves the generator the same way.
    double r = m_Random.nextDouble();
    if (nPowerup != kPowerupAny) {
        r = 0.0;
    }
    if (m_pPowerupIcon || m_State.m_nActivePowerup != PlayState::kPowerupNone || r >= 0.05) {
        return;
    }
    int nDifficulty = clampDifficulty(m_State.m_nDifficulty);
    int nX, nY, nZ;
    pSpot->getPlacement(nX, nY, nZ);
    int c = nPowerup;
    if (c == kPowerupAny) {
        // Makes sure that the draw below can end: it repeats until it finds an allowed power-up
        // that differs from the last one, and would run forever if there were none. On easy, with
        // 2 as the last, it ends on 1 or 3.
        bool bAny = false;
        for (int i = 0; i < PlayState::kPowerupCount; ++i) {
            bAny = bAny || (powerupAllowed(i, nDifficulty) && i != m_nLastPowerup);
        }
        if (!bAny) {
            return;
        }
        do {
            c = gameRand() % PlayState::kPowerupCount;
        } while (c == m_nLastPowerup || !powerupAllowed(c, nDifficulty));
    }
    // A given power-up has not passed the draw, so the difficulty rule is applied here; SLOWDOWN
    // on easy places nothing.
    if (!powerupAllowed(c, nDifficulty)) {
        return;
    }
    m_nLastPowerup = c;
    ORV::SmartPtr<PowerupObject> pObject(new PowerupObject(this, nX, nY, nZ + 2, c));
    pSpot->addPickable(pObject.get());
    m_pPowerupIcon = pObject->getSprite().get();
    m_fBobPhase = 0.0f;
    m_nBobBaseY = nY;
}

// Puts a power-up into effect: sets its time by difficulty, moves the waiting icon to its fixed
// place on the screen and applies what must happen at once. Happy hour has no branch below, as it
// only needs m_nActivePowerup. The end comes from updatePowerupIcon.
void PlayMode::activatePowerup(int nPowerup) {
    int nDifficulty = clampDifficulty(m_State.m_nDifficulty);
    m_State.m_nActivePowerup = nPowerup;
    m_fPowerupTimeLeft = kPowerupDuration[nDifficulty];
    if (m_pPowerupIcon) {
        m_pPowerupIcon->setPosition(580, 435);
        m_pPowerupIcon->setZ(1002);
    }
    showMessage(ORV::String::format("text_powerup_%s", PowerupInfoMode::s_apCodes[nPowerup & 3]).c_str());
    // The explanation opens only if this player's flag for the power-up was not set; without a
    // player it is left out.
    if (m_pPlayer != nullptr && !m_pPlayer->testAndSetFlag(nPowerup)) {
        getApp()->startMode(new PowerupInfoMode(nPowerup));
    }
    playSound(kSoundPowerup, 320);
    Waitress* pWaitress = m_State.m_pWaitress.get();
    if (nPowerup == PlayState::kPowerupTimeStop) {
        m_State.m_fTimeScale = kTimeStopScale[nDifficulty];
    } else if (nPowerup == PlayState::kPowerupSoapHands && pWaitress != nullptr) {
        // Cleans only the glasses in her hands at this moment, then redraws them, since their
        // pictures may have changed.
        for (int h = H_RIGHT; h >= H_LEFT; --h) {
            if (!pWaitress->isHandEmpty(h)) {
                pWaitress->getMug(h)->setClean();
            }
        }
        pWaitress->updateMugPositions();
        refreshHandIcons();
    } else if (nPowerup == PlayState::kPowerupCoffeePill) {
        // Marks every beer glass of the day, wherever it stands, and leaves the coffee cups alone.
        for (auto* pNode = m_State.m_lMugs.getHeadNode(); pNode != nullptr; pNode = pNode->next) {
            if (pNode->value->getType() == Mug::kBeer) {
                pNode->value->setSobering(true);
            }
        }
    }
}

// Before pick-up the icon bobs at its spot; afterwards the same icon shows the running effect. The
// early return also skips the countdown, so the icon has to stay until the effect is over.
void PlayMode::updatePowerupIcon(float fDt) {
    if (!m_pPowerupIcon) {
        return;
    }
    if (m_State.m_nActivePowerup == PlayState::kPowerupNone) {
        // Swings 15 pixels up and down around the base height; at 2 radians per second one swing
        // takes about 3.1 seconds.
        m_pPowerupIcon->setPosition(m_pPowerupIcon->getX(),
                                    static_cast<int>(std::sin(m_fBobPhase) * 15.0f + m_nBobBaseY));
        m_fBobPhase += fDt * 2.0f;
        return;
    }
    m_fPowerupTimeLeft -= fDt;
    if (m_fPowerupTimeLeft < 2.0f) {
        // Blinks in the last two seconds, changing every quarter second: 1.9 left gives 7, which
        // is odd and hidden, and 1.7 gives 6, which is shown.
        m_pPowerupIcon->setVisible(static_cast<int>(m_fPowerupTimeLeft * 4.0f) % 2 == 0);
    }
    if (m_fPowerupTimeLeft <= 0.0f) {
        removeSprite(m_pPowerupIcon);
        m_pPowerupIcon = nullptr;
        // The time scale has to go back to 1, or the simulation would stay slow for the rest of
        // the day. Clearing the active power-up then allows a new one to appear.
        if (m_State.m_nActivePowerup == PlayState::kPowerupTimeStop) {
            m_State.m_fTimeScale = 1.0f;
        }
        m_State.m_nActivePowerup = PlayState::kPowerupNone;
    }
}

#include "support/scripted_player.h"

#include "fenlow/app/selectprofile.h"
#include "fenlow/ui/button.h"
#include "fenlow/ui/editbox.h"
#include "fenlow/ui/miscdialogs.h"
#include "fenlow/ui/radiobutton.h"
#include "fenlow/ui/splashscreen.h"
#include "orv2/error.h"
#include "qox/app/helpers.h"
#include "qox/app/qoxplayer.h"
#include "qox/screens/gameoptions.h"
#include "qox/screens/gamestatsmode.h"
#include "qox/screens/menumode.h"
#include "qox/screens/slideshow.h"
#include "qox/screens/storymanager.h"
#include "qox/sim/actionspot.h"
#include "qox/sim/character.h"
#include "qox/sim/mug.h"
#include "qox/sim/playmode.h"
#include "qox/sim/waitress.h"
#include "support/game_screen.h"
#include "support/play_fixture.h"
#include "support/ui_screen.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <typeinfo>
#include <utility>
#include <vector>

namespace qoxtest {

namespace {

const int kKeyReturn = 13, kKeyEscape = 27, kKeySpace = 32;
// Frames a screen may stay on top before the player calls it stuck (five minutes), and a day.
const int kMaxScreenFrames = 60 * 60 * 5, kMaxDayFrames = 60 * 60 * 30;
const int kScreenWidth = 640, kScreenHeight = 480;

// The class name of a screen without its length prefix ("9PlayMode" -> "PlayMode").
std::string screenName(GameMode* pMode) {
    std::string s = typeid(*pMode).name();
    size_t i = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
        ++i;
    }
    return s.substr(i);
}

// A control a person can click: its middle lies on the screen.
bool onScreen(const Rect& r) {
    int nX = (r.left + r.right) / 2, nY = (r.top + r.bottom) / 2;
    return r.right > r.left && r.bottom > r.top && nX >= 0 && nY >= 0 && nX < kScreenWidth &&
           nY < kScreenHeight;
}

bool isThirsty(Character& c) {
    int n = c.getState();
    return !c.hasMug() && (n == kCharWaiting || n == kCharCalling || n == kCharWaitingAfterCall);
}

} // namespace

ScriptedPlayer::ScriptedPlayer(const std::string& sName, unsigned nSeed) : m_sName(sName) {
    VirtualQOXApp* pApp = startVirtualGame(m_folder, m_user, m_sError);
    if (pApp == nullptr) {
        return;
    }
    m_pApp = pApp;
    m_pPlatform = pApp->platform();
    setGameSeed(nSeed);
    m_nLast = m_nNext = m_pApp->getTicks();
}

ScriptedPlayer::~ScriptedPlayer() {
    m_pScreen.reset();
    releaseProfileManager();
    delete m_pApp;
}

bool ScriptedPlayer::playGame(const GameChoice& choice, int nMaxFrames) {
    m_choice = choice;
    m_bChoosing = true;
    m_bGameDone = false;
    int nEnd = m_nFrames + nMaxFrames;
    while (!m_bGameDone && m_nFrames < nEnd && m_pApp->getModeCount() > 0) {
        frame();
        if (!m_aFaults.empty()) {
            return false;
        }
    }
    return m_bGameDone;
}

std::string ScriptedPlayer::dayLog() const {
    std::string s = "mode  workplace   day  goal   sales earnings  at-work served lost powerups idle-s\n";
    for (const PlayedDay& d : m_aDays) {
        char aLine[160];
        std::snprintf(aLine, sizeof(aLine), "%-5s %-10s %4d %5d %7d %8d %8d %6d %4d %8d %6d\n",
                      d.nPlayMode == 0   ? "story"
                      : d.nPlayMode == 1 ? "timed"
                                         : "free",
                      d.sScene.c_str(), d.nDay + 1, d.nGoal, d.nSales, d.nEarnings, d.nStoryMoney, d.nServed,
                      d.nLost, d.nPowerups, d.nIdleFrames * 16 / 1000);
        s += aLine;
    }
    return s;
}

QOXPlayer* ScriptedPlayer::record() {
    if (m_pApp == nullptr || m_pApp->getModeCount() == 0) {
        return nullptr;
    }
    MenuMode* pMenu = dynamic_cast<MenuMode*>(m_pApp->getMode(m_pApp->getModeCount() - 1));
    return pMenu != nullptr ? pMenu->getPlayer() : nullptr;
}

void ScriptedPlayer::fault(const std::string& sText) {
    m_aFaults.push_back(sText + " (frame " + std::to_string(m_nFrames) + ")");
}

bool ScriptedPlayer::isOnStack(GameMode* pMode) {
    return qoxtest::isOnStack(*m_pApp, pMode);
}

void ScriptedPlayer::frame() {
    try {
        m_pApp->runFrame(m_nLast, m_nNext, false);
        ++m_nFrames;
        look();
        if (m_fnDayWatcher && m_pDay != nullptr) {
            m_fnDayWatcher(*m_pDay, m_nFrames - m_nDayStart);
        }
    } catch (ORV::Exception& e) {
        fault(std::string(e.getClassName()) + ": " + e.getMessage() + " [" + e.getFile() + ":" +
              std::to_string(e.getLine()) + "]");
    }
}

bool ScriptedPlayer::savePicture(const std::string& sName) {
    if (!m_pScreen) {
        m_pScreen.reset(new DummyScreen(640, 480));
    }
    m_pScreen->render();
    return m_pScreen->save(sName);
}

// ---- Input ----

void ScriptedPlayer::clickAt(int nX, int nY, int nSettle) {
    m_nLastClickTicks = m_pApp->getTicks();
    int nPump = m_pPlatform->m_nPumps;
    m_pPlatform->at(nPump, ScriptedEvent::move(nX, nY));
    m_pPlatform->at(nPump + 1, ScriptedEvent::down(1, nX, nY));
    m_pPlatform->at(nPump + 2, ScriptedEvent::up(1, nX, nY));
    m_nBusyUntil = m_nFrames + 3 + nSettle;
}

void ScriptedPlayer::clickControl(Control& control, int nSettle) {
    Rect r = control.getScreenRect();
    clickAt((r.left + r.right) / 2, (r.top + r.bottom) / 2, nSettle);
}

void ScriptedPlayer::press(int nKey, int nChar, int nSettle) {
    int nPump = m_pPlatform->m_nPumps;
    m_pPlatform->at(nPump, ScriptedEvent::keyDown(nKey, 0, nChar));
    m_pPlatform->at(nPump + 1, ScriptedEvent::keyUp(nKey, 0));
    m_nBusyUntil = m_nFrames + 2 + nSettle;
}

void ScriptedPlayer::type(const std::string& sText) {
    int nPump = m_pPlatform->m_nPumps;
    for (char c : sText) {
        int nKey = c >= 'A' && c <= 'Z' ? c | 0x20 : c;
        m_pPlatform->at(nPump++, ScriptedEvent::keyDown(nKey, 0, c));
        m_pPlatform->at(nPump++, ScriptedEvent::keyUp(nKey, 0));
    }
    m_nBusyUntil = m_nFrames + 2 * static_cast<int>(sText.size()) + 4;
}

Button* ScriptedPlayer::buttonWithId(GameMode& mode, int nId) {
    ORV::List<ORV::SmartPtr<Control>> lControls = mode.getControls();
    for (auto* p = lControls.getHeadNode(); p != nullptr; p = p->next) {
        Button* pButton = dynamic_cast<Button*>(p->value.get());
        if (pButton != nullptr && (nId == kAnyId || pButton->getId() == nId) && pButton->isVisible() &&
            pButton->isEnabled() && onScreen(pButton->getScreenRect())) {
            return pButton;
        }
    }
    return nullptr;
}

// ---- Looking at the screen ----

void ScriptedPlayer::look() {
    if (m_pApp->getModeCount() == 0) {
        return;
    }
    GameMode* pTop = m_pApp->getTopMode();
    if (pTop != m_pLastTop) {
        std::string sName = screenName(pTop);
        if (m_aScreens.empty() || m_aScreens.back() != sName) {
            m_aScreens.push_back(sName);
        }
        m_pLastTop = pTop;
        m_nTopSince = m_nFrames;
        m_sWaitingFor.clear();
    }
    // The day's record follows the play screen wherever it is on the stack.
    if (m_pDay != nullptr && !isOnStack(m_pDay)) {
        closeDay();
    }
    for (int i = 0; i < m_pApp->getModeCount() && m_bChoosing; ++i) {
        GameMode* pMode = m_pApp->getMode(i);
        m_bChoosing =
            dynamic_cast<StoryManagerMode*>(pMode) == nullptr && dynamic_cast<PlayMode*>(pMode) == nullptr;
    }
    if (m_pDay == nullptr) {
        for (int i = 0; i < m_pApp->getModeCount(); ++i) {
            PlayMode* pDay = dynamic_cast<PlayMode*>(m_pApp->getMode(i));
            if (pDay != nullptr && pDay->isReady()) {
                m_pDay = pDay;
                m_current = PlayedDay();
                PlayState& state = *pDay->getPlayState();
                m_current.nPlayMode = state.m_nPlayMode;
                m_current.sScene = pDay->getSceneName().c_str();
                m_current.nDay = state.m_nDayCount;
                m_current.nGoal = state.m_nSalesGoal;
                m_nDayStart = m_nFrames;
                m_served.clear();
                m_lost.clear();
                m_present.clear();
                m_called.clear();
                m_nActivePowerup = -1;
                break;
            }
        }
    }
    if (m_pDay != nullptr) {
        watchDay(*m_pDay);
    }
    if (m_nFrames < m_nBusyUntil || m_pPlatform->pending() > 0) {
        return;
    }
    // A screen nobody can leave: the same one on top for five minutes of the game's time
    // (a play screen has its day's length for that).
    int nLimit = dynamic_cast<PlayMode*>(pTop) != nullptr ? kMaxDayFrames : kMaxScreenFrames;
    if (m_nFrames - m_nTopSince > nLimit) {
        fault("stuck at " + screenName(pTop) +
              (m_sWaitingFor.empty() ? "" : ", waiting for " + m_sWaitingFor));
        return;
    }

    if (MenuMode* pMenu = dynamic_cast<MenuMode*>(pTop)) {
        onMenu(*pMenu);
    } else if (dynamic_cast<CreateProfileDialog*>(pTop) != nullptr) {
        type(m_sName);
        m_pPlatform->at(m_pPlatform->m_nPumps + 2 * static_cast<int>(m_sName.size()),
                        ScriptedEvent::keyDown(kKeyReturn));
        m_pPlatform->at(m_pPlatform->m_nPumps + 2 * static_cast<int>(m_sName.size()) + 1,
                        ScriptedEvent::keyUp(kKeyReturn));
        m_nBusyUntil += 10;
    } else if (QOXGameOptions* pOptions = dynamic_cast<QOXGameOptions*>(pTop)) {
        // Over the menu: the difficulty, then "ok"; over a day: leave it or go on playing.
        RadioGroup& difficulty = pOptions->getDifficultyGroup();
        int nButton =
            m_pDay != nullptr && m_bLeaving ? GameOptionsDialog::kIdExit : GameOptionsDialog::kIdContinue;
        if (m_pDay == nullptr && m_choice.nDifficulty < difficulty.getLength() &&
            !difficulty.get(m_choice.nDifficulty)->isChecked()) {
            clickControl(*difficulty.get(m_choice.nDifficulty)->getCheckButton());
        } else if (Button* pButton = buttonWithId(*pOptions, nButton)) {
            clickControl(*pButton);
        }
    } else if (StartAgainDlg* pAsk = dynamic_cast<StartAgainDlg*>(pTop)) {
        if (Button* pNew = buttonWithId(*pAsk, StartAgainDlg::kIdStartNew)) {
            clickControl(*pNew);
        }
    } else if (SlideshowMode* pShow = dynamic_cast<SlideshowMode*>(pTop)) {
        // Each panel is looked at for a moment, then skipped; an album is closed.
        if (pShow->isAlbum()) {
            press(kKeyEscape);
        } else if (m_nFrames - m_nTopSince > 20) {
            press(kKeySpace, ' ', 30);
        }
    } else if (GameStatsMode* pStats = dynamic_cast<GameStatsMode*>(pTop)) {
        // The statistics count up; "ok" once it can be pressed (a missed goal closes them).
        if (!pStats->isBlinking() && pStats->getOkButton() && pStats->getOkButton()->isEnabled() &&
            pStats->getStage() >= 4) {
            clickControl(*pStats->getOkButton());
        }
    } else if (PlayMode* pDay = dynamic_cast<PlayMode*>(pTop)) {
        if (pDay->isReady()) {
            onDay(*pDay);
        }
    } else if (dynamic_cast<StoryManagerMode*>(pTop) != nullptr ||
               dynamic_cast<SplashScreen*>(pTop) != nullptr) {
        // The story decides what comes next by itself; the logos are clicked away.
        if (dynamic_cast<SplashScreen*>(pTop) != nullptr && m_nFrames - m_nTopSince > 30) {
            clickAt(320, 240);
        }
    } else if (m_nFrames - m_nTopSince > 30) {
        // Any other screen or dialog (the week card, a power-up's explanation, the board between
        // days, the welcome): read for half a second, then its button is pressed as a person
        // would: the first one that can be pressed, or Enter when there is none.
        if (Button* pButton = buttonWithId(*pTop, kAnyId)) {
            clickControl(*pButton);
        } else if (m_nFrames - m_nTopSince > 120) {
            press(kKeyReturn);
        }
    }
}

void ScriptedPlayer::onMenu(GameMode& mode) {
    MenuMode& menu = static_cast<MenuMode&>(mode);
    if (m_nFrames - m_nTopSince < 45 || menu.isSliding()) {
        return; // the menu ignores clicks for half a second after it regains the focus
    }
    if (!m_bChoosing) {
        m_bGameDone = true;
        return;
    }
    if (atoi(m_pApp->getSetting("Difficulty")) != m_choice.nDifficulty &&
        menu.getCurrentMenu() == MenuMode::kMenuMain) {
        if (Button* pOptions = buttonWithId(menu, MenuMode::kCmdOptions)) {
            clickControl(*pOptions);
        }
        return;
    }
    static const int anLengths[] = {3, 5, 10, 15};
    int nLength = 0;
    for (int i = 0; i < 4; ++i) {
        if (anLengths[i] == m_choice.nMinutes) {
            nLength = i;
        }
    }
    int nCommand = -1;
    switch (menu.getCurrentMenu()) {
    case MenuMode::kMenuMain:
        nCommand = m_choice.nKind == GameChoice::kStory   ? MenuMode::kCmdCareer
                   : m_choice.nKind == GameChoice::kTimed ? MenuMode::kCmdTimed
                                                          : MenuMode::kCmdFreePlay;
        break;
    case MenuMode::kMenuWorkplace:
        nCommand = m_choice.nKind == GameChoice::kStory ? MenuMode::kCmdBack
                                                        : MenuMode::kCmdWorkplace0 + m_choice.nScene;
        break;
    case MenuMode::kMenuLength:
        nCommand =
            m_choice.nKind == GameChoice::kFreePlay ? MenuMode::kCmdBack : MenuMode::kCmdLength0 + nLength;
        break;
    default:
        break;
    }
    // A button not on the screen yet is waited for (the stuck check reports it).
    if (Button* pButton = buttonWithId(menu, nCommand)) {
        clickControl(*pButton, 20);
    } else {
        m_sWaitingFor = "the menu's button for command " + std::to_string(nCommand);
    }
}

// ---- The day ----

void ScriptedPlayer::watchDay(PlayMode& day) {
    PlayState& state = *day.getPlayState();
    m_current.nSales = state.m_nSales;
    m_current.nEarnings = state.m_nDayEarnings;
    if (state.m_nPlayMode == 0) {
        m_current.nStoryMoney = state.m_nWorkplaceMoney + state.m_nDayEarnings;
    }
    m_current.nFrames = m_nFrames - m_nDayStart;
    if (state.m_nActivePowerup >= 0 && m_nActivePowerup < 0) {
        ++m_current.nPowerups;
    }
    m_nActivePowerup = state.m_nActivePowerup;
    if (dynamic_cast<GameStatsMode*>(m_pApp->getTopMode()) != nullptr) {
        m_current.bStatistics = true;
    }
    std::set<Character*> now;
    for (int i = 0; i < state.m_lCharacters.getLength(); ++i) {
        Character* c = state.m_lCharacters.get(i).get();
        if (c == nullptr) {
            continue;
        }
        now.insert(c);
        bool bHolding = c->hasMug() && (c->getState() == kCharHolding || c->getState() == kCharDrinking);
        if (c->getBalloon() && c->getBalloon()->isVisible()) {
            m_called.insert(c);
        }
        if (bHolding && m_served.insert(c).second) {
            ++m_current.nServed;
            m_called.erase(c);
        } else if (!bHolding && c->hasMug() && c->getMug()->isEmpty()) {
            m_served.erase(c); // the drink is finished: the next one counts again
        }
        if (!c->pays() && m_lost.insert(c).second) {
            ++m_current.nLost;
        }
    }
    // Customers who have gone are forgotten (their records may be reused by new ones).
    for (Character* c : m_present) {
        if (now.count(c) == 0) {
            m_served.erase(c);
            m_lost.erase(c);
            m_called.erase(c);
        }
    }
    m_present = now;
}

void ScriptedPlayer::closeDay() {
    m_aDays.push_back(m_current);
    m_pDay = nullptr;
    m_bLeaving = false;
}

void ScriptedPlayer::onDay(PlayMode& day) {
    if (day.getMode() == 0 && day.getPlayState()->m_nDayCount == m_nLoseDay) {
        return; // the day lost on purpose: the waitress stands still
    }
    if (day.getMode() == 2 && m_choice.nLeaveAfter > 0 &&
        day.getPlayState()->m_fElapsed >= static_cast<float>(m_choice.nLeaveAfter)) {
        // Enough of free play: Escape opens the options, whose "exit" ends the day.
        m_bLeaving = true;
        press(kKeyEscape);
        return;
    }
    if (!day.isWaitressFree() || day.getQueuedClickCount() > 0) {
        return;
    }
    const int nGap = m_ePace == Pace::kHuman ? 700 : m_ePace == Pace::kSlow ? 1200 : 0;
    if (m_pApp->getTicks() - m_nLastClickTicks < nGap) {
        return;
    }
    int nBusy = m_nBusyUntil;
    serve(day);
    if (m_nBusyUntil == nBusy) {
        ++m_current.nIdleFrames;
    }
}

bool ScriptedPlayer::knowsWish(Character* pChar) const {
    return m_ePace == Pace::kInstant || m_called.count(pChar) > 0;
}

void ScriptedPlayer::serve(PlayMode& day) {
    PlayState& state = *day.getPlayState();
    Waitress& rovia = *state.m_pWaitress;
    ORV::SmartPtr<Mug> apHand[2] = {rovia.getMug(H_LEFT), rovia.getMug(H_RIGHT)};
    bool bEmptyHand = !apHand[0] || !apHand[1];
    bool bBothEmpty = !apHand[0] && !apHand[1];
    auto holds = [&](auto fnWanted) {
        for (int h = 0; h < 2; ++h) {
            if (apHand[h] && fnWanted(*apHand[h])) {
                return true;
            }
        }
        return false;
    };
    bool bAnyFull = holds([](Mug& m) { return m.isFull(); });
    auto clickTarget = [&](IActionTarget* pTarget, const Rect& area) {
        int nX = 0, nY = 0;
        if (area.right <= area.left || !qoxtest::pointFor(day, pTarget, area, nX, nY)) {
            return false;
        }
        clickAt(nX, nY, 10);
        return true;
    };
    auto spotArea = [&](CharacterSpot& spot) {
        return Rect(spot.getRect().left + 4, day.getCharPosY() + 1, spot.getRect().right - 4,
                    day.getCharPosY() + 40);
    };
    auto drinkOf = [](Mug& m) { return m.getType() == Mug::kBeer ? Mug::kBeer : Mug::kCoffee; };
    // How far she has to walk to a point, and the places of the floor's things nearest first.
    const int nHerX = rovia.getX(), nHerY = rovia.getY();
    auto walkTo = [&](int nX, int nY) { return std::abs(nX - nHerX) + std::abs(nY - nHerY); };
    auto spotWalk = [&](CharacterSpot* pSpot) {
        return walkTo((pSpot->getRect().left + pSpot->getRect().right) / 2, pSpot->getRect().bottom - 10);
    };
    auto actionWalk = [&](ActionSpot* pSpot) {
        return walkTo((pSpot->getRect().left + pSpot->getRect().right) / 2,
                      (pSpot->getRect().top + pSpot->getRect().bottom) / 2);
    };
    std::vector<GlassSpot*> vCoasters;
    for (auto* g = state.m_lGlassSpots.getHeadNode(); g; g = g->next) {
        vCoasters.push_back(g->value.get());
    }
    std::stable_sort(vCoasters.begin(), vCoasters.end(), [&](GlassSpot* a, GlassSpot* b) {
        return walkTo(a->getStandX(), a->getStandY()) < walkTo(b->getStandX(), b->getStandY());
    });

    // What the floor asks for. Sober customers drink beer, drunk ones coffee; a customer waits
    // for a drink or holds an empty mug that is to be taken back and brought filled again.
    // Customers on their way out ask for nothing.
    CharacterSpot* apThirsty[2] = {nullptr, nullptr}; // the one who called most, by drink
    // Customers holding an empty mug, with the drink each wants next.
    std::vector<std::pair<CharacterSpot*, int>> vEmpties;
    std::vector<CharacterSpot*> vLying; // mugs left on spots without a customer
    int anWanted[2] = {0, 0};
    for (int i = 0; i < PlayState::kSpotCount; ++i) {
        CharacterSpot* pSpot = state.m_lCharSpots.get(i).get();
        ORV::SmartPtr<Character> c = state.m_lCharacters.get(i);
        if (!c) {
            if (pSpot->getMug()) {
                vLying.push_back(pSpot);
            }
            continue;
        }
        int nState = c->getState();
        if (nState == kCharEntering || nState >= kCharDrunk) {
            continue;
        }
        int nDrink = c->isDrunk() ? Mug::kCoffee : Mug::kBeer;
        if (!knowsWish(c.get())) {
            // Its wish is not shown yet: only an empty mug in its hands is seen, to take back.
            if (c->hasMug() && c->getMug()->isEmpty() && !c->isDrinking()) {
                vEmpties.push_back({pSpot, nDrink});
            }
            continue;
        }
        if (isThirsty(*c)) {
            ++anWanted[nDrink];
            CharacterSpot* pBest = apThirsty[nDrink];
            if (pBest == nullptr || c->getCalls() > pBest->getCharacter()->getCalls() ||
                (c->getCalls() == pBest->getCharacter()->getCalls() && spotWalk(pSpot) < spotWalk(pBest))) {
                apThirsty[nDrink] = pSpot;
            }
        } else if (c->hasMug() && c->getMug()->isEmpty() && !c->isDrinking()) {
            ++anWanted[nDrink];
            vEmpties.push_back({pSpot, nDrink});
        }
    }
    // The empty mugs nearest first.
    std::stable_sort(vEmpties.begin(), vEmpties.end(),
                     [&](const auto& a, const auto& b) { return spotWalk(a.first) < spotWalk(b.first); });
    int anCarried[2] = {0, 0};
    for (int h = 0; h < 2; ++h) {
        if (apHand[h]) {
            ++anCarried[drinkOf(*apHand[h])];
        }
    }

    std::vector<ActionSpot*> vMachines;
    for (auto* p = day.getTargets().getHeadNode(); p; p = p->next) {
        if (ActionSpot* pSpot = dynamic_cast<ActionSpot*>(p->value.get())) {
            vMachines.push_back(pSpot);
        }
    }
    std::stable_sort(vMachines.begin(), vMachines.end(),
                     [&](ActionSpot* a, ActionSpot* b) { return actionWalk(a) < actionWalk(b); });
    // 0. Standing at a tap or coffee machine with a clean mug still empty in the other hand,
    // while more customers want that drink than she carries full: it is filled before she goes.
    int anFull[2] = {0, 0};
    for (int h = 0; h < 2; ++h) {
        if (apHand[h] && apHand[h]->isFull()) {
            ++anFull[drinkOf(*apHand[h])];
        }
    }
    for (ActionSpot* pMachine : vMachines) {
        GlassFiller* pFiller = dynamic_cast<GlassFiller*>(pMachine);
        const int nType = pFiller != nullptr ? pFiller->getType() : -1;
        if (pFiller != nullptr && actionWalk(pFiller) <= 30 && anWanted[nType] > anFull[nType] &&
            holds([&](Mug& m) { return m.isClean() && !m.isFull() && m.getType() == nType; }) &&
            pFiller->getAttachedSprite() &&
            clickTarget(pFiller, qoxtest::canvasOf(pFiller->getAttachedSprite().get()))) {
            return;
        }
    }
    // 1. A full drink to a customer who wants it.
    for (int nDrink = 0; nDrink < 2; ++nDrink) {
        if (apThirsty[nDrink] != nullptr &&
            holds([&](Mug& m) { return m.isFull() && drinkOf(m) == nDrink; }) &&
            clickTarget(apThirsty[nDrink], spotArea(*apThirsty[nDrink]))) {
            return;
        }
    }
    // 2. With empty hands, a power-up first: walking onto its spot picks it up. No spot where a
    // customer holds a drink: an empty hand would take it back.
    // Stopping at a spot picks up what lies there; the click also acts on the spot when it can,
    // so a spot is walked to for its pick-ups only when that act is wanted or there is none: an
    // empty mug is taken back, a lying one picked up, and nothing is served or put down or a
    // drink taken from a customer.
    auto safeStop = [&](CharacterSpot& spot) {
        ORV::SmartPtr<Character> c = spot.getCharacter();
        if (!c) {
            return spot.getMug() || bBothEmpty;
        }
        if (!c->hasMug()) {
            return bBothEmpty;
        }
        return (c->getMug()->isEmpty() && !c->isDrinking()) || !bEmptyHand;
    };
    std::vector<CharacterSpot*> vSpots;
    for (auto* s = state.m_lCharSpots.getHeadNode(); s; s = s->next) {
        vSpots.push_back(s->value.get());
    }
    std::stable_sort(vSpots.begin(), vSpots.end(),
                     [&](CharacterSpot* a, CharacterSpot* b) { return spotWalk(a) < spotWalk(b); });
    auto collect = [&](bool bPowerupsOnly) {
        for (CharacterSpot* pSpot : vSpots) {
            CharacterSpot& spot = *pSpot;
            bool bPowerup = false;
            for (int i = 0; i < spot.getPickableCount(); ++i) {
                bPowerup = bPowerup || dynamic_cast<PowerupObject*>(spot.getPickable(i).get()) != nullptr;
            }
            if (spot.getPickableCount() > 0 && (bPowerup || !bPowerupsOnly) && safeStop(spot) &&
                clickTarget(&spot, spotArea(spot))) {
                return true;
            }
        }
        return false;
    };
    if (bBothEmpty && collect(true)) {
        return;
    }
    // At closing time the customers leave their money as they go: it counts only once picked
    // up, and the day may end before the mugs are done.
    if (state.m_bClosing && collect(false)) {
        return;
    }
    // Once nobody waits for a drink at closing time, the money comes before the mugs: a mug she
    // holds may be put down on a free spot on the way.
    if (state.m_bClosing && apThirsty[0] == nullptr && apThirsty[1] == nullptr) {
        for (CharacterSpot* pSpot : vSpots) {
            if (pSpot->getPickableCount() > 0 && !pSpot->getCharacter() &&
                clickTarget(pSpot, spotArea(*pSpot))) {
                return;
            }
        }
    }
    // 3. While a hand is free: an empty mug back from a customer who wants a drink the hands hold
    // or more drinks than they hold; a mug from a coaster when the floor asks for more.
    auto holdsFull = [&](int nDrink) {
        return holds([&](Mug& m) { return m.isFull() && drinkOf(m) == nDrink; });
    };
    if (bEmptyHand) {
        for (const auto& empty : vEmpties) {
            int nDrink = empty.second;
            if ((anWanted[nDrink] > anCarried[nDrink] || holdsFull(nDrink)) &&
                clickTarget(empty.first, spotArea(*empty.first))) {
                return;
            }
        }
        for (int nDrink : {Mug::kCoffee, Mug::kBeer}) {
            if (anWanted[nDrink] <= anCarried[nDrink]) {
                continue;
            }
            for (GlassSpot* pCoaster : vCoasters) {
                GlassSpot& coaster = *pCoaster;
                if (coaster.hasMug() && drinkOf(*coaster.getMug()) == nDrink &&
                    clickTarget(&coaster, qoxtest::canvasOf(coaster.getMug()->getSprite().get()))) {
                    return;
                }
            }
        }
        if (!vEmpties.empty() && anWanted[0] + anWanted[1] > anCarried[0] + anCarried[1] &&
            clickTarget(vEmpties.front().first, spotArea(*vEmpties.front().first))) {
            return;
        }
    }
    // 4. Used mugs to the washer (never with a drink in hand: the washer would pour it out),
    // clean ones to their tap or coffee machine.
    bool bDirty = holds([](Mug& m) { return !m.isClean() && !m.isFull(); });
    bool bToFill = holds([](Mug& m) { return m.isClean() && !m.isFull(); });
    for (ActionSpot* pMachine : vMachines) {
        GlassWasher* pWasher = dynamic_cast<GlassWasher*>(pMachine);
        GlassFiller* pFiller = dynamic_cast<GlassFiller*>(pMachine);
        bool bWanted = false;
        if (pWasher != nullptr) {
            bWanted = bDirty && !bAnyFull;
        } else if (pFiller != nullptr) {
            bWanted = (!bDirty || bAnyFull) && bToFill && holds([&](Mug& m) {
                          return m.isClean() && !m.isFull() && m.getType() == pFiller->getType();
                      });
        }
        ActionSpot* pSpot = pWasher ? static_cast<ActionSpot*>(pWasher) : pFiller;
        if (bWanted && pSpot->getAttachedSprite() &&
            clickTarget(pSpot, qoxtest::canvasOf(pSpot->getAttachedSprite().get()))) {
            return;
        }
    }
    // 5. A used mug beside a drink nobody wants yet: filled as it is.
    if (bDirty && bAnyFull) {
        for (ActionSpot* pMachine : vMachines) {
            GlassFiller* pFiller = dynamic_cast<GlassFiller*>(pMachine);
            if (pFiller != nullptr && pFiller->canDoAction(H_LEFT) != pFiller->canDoAction(H_RIGHT) &&
                pFiller->getAttachedSprite() &&
                clickTarget(pFiller, qoxtest::canvasOf(pFiller->getAttachedSprite().get()))) {
                return;
            }
        }
    }
    // 6. Both hands hold drinks nobody can take now while customers wait with empty mugs in
    // their hands: one drink is put down on a free coaster to free a hand.
    bool bWaiting = !vEmpties.empty() || apThirsty[0] != nullptr || apThirsty[1] != nullptr;
    if (!bEmptyHand && bWaiting) {
        for (GlassSpot* pCoaster : vCoasters) {
            GlassSpot& coaster = *pCoaster;
            if (!coaster.hasMug() && clickTarget(&coaster, qoxtest::canvasOf(coaster.getCoaster().get()))) {
                return;
            }
        }
    }
    // 7. With empty hands: mugs left on the spots.
    if (bBothEmpty) {
        for (CharacterSpot* pSpot : vLying) {
            if (clickTarget(pSpot, spotArea(*pSpot))) {
                return;
            }
        }
    }
    // 8. The money lying on the counter.
    if (collect(false)) {
        return;
    }
    // 9. Nothing asked now: a beer made ready for the next customer to finish a glass.
    bool bDrinking = false;
    for (int i = 0; i < PlayState::kSpotCount; ++i) {
        ORV::SmartPtr<Character> c = state.m_lCharacters.get(i);
        bDrinking = bDrinking || (c && !c->isDrunk() && c->hasMug() && !c->getMug()->isEmpty() &&
                                  (c->getState() == kCharHolding || c->getState() == kCharDrinking));
    }
    if (bEmptyHand && bDrinking && anCarried[Mug::kBeer] == 0 && !state.m_bClosing) {
        for (GlassSpot* pCoaster : vCoasters) {
            GlassSpot& coaster = *pCoaster;
            if (coaster.hasMug() && coaster.getMug()->getType() == Mug::kBeer &&
                clickTarget(&coaster, qoxtest::canvasOf(coaster.getMug()->getSprite().get()))) {
                return;
            }
        }
    }
    // 10. Nothing else to do: an empty mug taken back from the counter, to be washed.
    if (bEmptyHand && !vEmpties.empty() &&
        clickTarget(vEmpties.front().first, spotArea(*vEmpties.front().first))) {
        return;
    }
}

} // namespace qoxtest

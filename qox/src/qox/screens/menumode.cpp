/*
 * Runs the main menu from command ids and lists of slide records. A control's click reaches
 * callback, which filters it and passes it to doCommand; that starts another mode or calls
 * slideMenu, which builds a menu whose list is empty and queues its records in m_lSliding. From
 * there update moves them frame by frame. m_lMenuStack keeps the way back to the main menu.
 * onStart has to come first, since the builders and slides use the measures it takes, and
 * onGainFocus must have set m_pPlayer before a story or day starts.
 */
#include "qox/screens/menumode.h"

#include "fenlow/animation/animation.h"
#include "fenlow/app/gameapp.h"
#include "fenlow/app/links.h"
#include "fenlow/app/selectprofile.h"
#include "fenlow/graphics/font.h"
#include "fenlow/graphics/image.h"
#include "fenlow/ui/editbox.h"
#include "fenlow/ui/miscdialogs.h"
#include "orv2/error.h"
#include "qox/app/helpers.h"
#include "qox/app/qoxapp.h"
#include "qox/app/qoxplayer.h"
#include "qox/screens/gameoptions.h"
#include "qox/screens/menubutton.h"
#include "qox/screens/playernote.h"
#include "qox/screens/savenote.h"
#include "qox/screens/slideshow.h"
#include "qox/screens/welcomedlg.h"
#include "qox/sim/playmode.h"

using ORV::SmartPtr;
using ORV::String;

namespace {

const int kKeyEscape = 27;
// The minutes of the day lengths, by choice.
const int kMinutes[4] = {3, 5, 10, 15};
// The ruled lines of the description paper ("cork_pap_grande", qox/content/make/screens.py):
// the first row, the rows between two, and the columns they span.
const int kDescFirstRule = 40;
const int kDescRulePitch = 22;
const int kDescRuleLeft = 16;
// The text column is 284 - 16 = 268 pixels wide.
const int kDescRuleRight = 284;
// Where the four selections of menus 1 and 2 go.
const int kSelectionX[4] = {230, 430, 230, 430};
// Read with the same index as kSelectionX, row by row: 0 stands at (230, 105), 1 at (430, 105), 2
// at (230, 282) and 3 at (430, 282).
const int kSelectionY[4] = {105, 105, 282, 282};
// Pixels between the title of menus 1 and 2 and their "back" button.
const int kTitleSpacing = 14;

} // namespace

// Home is read here once and not again. Slides compute each position from it, so an object moved
// by other means later jumps back to this home with its next slide step.
SlideElement::SlideElement(SmartPtr<IVisualObject> pObject)
    : m_pObject(pObject), m_nHomeX(0), m_nHomeY(0), m_fOffset(0.0f), m_fDelay(0.0f), m_bIn(false) {
    pObject->getPosition(m_nHomeX, m_nHomeY);
}

MenuMode::MenuMode()
    : m_bSliding(false), m_nIgnoreUntil(-1), m_bAwaitingAnswer(false), m_nGameType(kCareer), m_nScene(0),
      m_nPanelRight(0), m_nBoardCentreX(0), m_nSlideDistance(0), m_pPlayer(nullptr) {}

MenuMode::~MenuMode() {
    // The records go back into the settings table; the menu's player record goes with them.
    releaseProfileManager();
    // These are the same pointers that the three menu lists hold, so the list is emptied without
    // deleting; each record is deleted once, through the list that owns it.
    m_lSliding.clear();
    deleteSlides(m_lMainSlides);
    deleteSlides(m_lScenarioSlides);
    deleteSlides(m_lTimeSlides);
}

void MenuMode::deleteSlides(ORV::List<SlideElement*>& lSlides) {
    for (auto* pNode = lSlides.getHeadNode(); pNode != nullptr; pNode = pNode->next) {
        // Only the record is deleted here. The list node stays until clear(), so the step to
        // pNode->next remains valid.
        delete pNode->value;
    }
    lSlides.clear();
}

// ---- Building ----

void MenuMode::onStart() {
    ORV_TRACE("MenuMode::onStart");
    GameApp* pApp = getApp();
    CleanupTempImages cleanup;
    pApp->setFrameRate(60);
    for (const char* pName :
         {"snaps_bar.anim", "snaps_disco.anim", "snaps_rest.anim", "snaps_playa.anim", "clock.anim"}) {
        pApp->preloadAnimation(pName);
    }
    addSprite(new Sprite(getImage("bubble_frame_back"), 0, 0, 0));

    // The left panel: logo, heroine, copyright.
    SmartPtr<Table> pPanel = new Table(this);
    pPanel->setCellVSpacing(5);
    pPanel->addToCell(new Sprite(getImage("qox_main"), 0, 0, 0), Table::kAlignMiddle);
    pPanel->newRow();
    pPanel->addToCell(new Sprite(getImage("qox_leftimage"), 0, 0, 0), Table::kAlignMiddle);
    pPanel->newRow();
    String sWrapped = getString("Copyright");
    SmartPtr<Font> pFont = getFontToFit("Rovia::Copyright", 210, 60, sWrapped.c_str(), &sWrapped);
    SmartPtr<Label> pCopyright = new Label(sWrapped.c_str());
    pCopyright->setFont(pFont);
    pCopyright->setLines(2);
    pCopyright->setText(sWrapped.c_str());
    pPanel->addToCell(pCopyright.get(), Table::kAlignMiddle);
    // The layout is worked out before the height is read, because the panel is centred on y 240 by
    // its height: a panel 400 high starts at 240 - 200 = 40.
    pPanel->updateLayout();
    pPanel->setZ(3);
    pPanel->setPosition(15, 240 - pPanel->getHeight() / 2);

    // While the game cannot save, a note over the heroine says so, down to her picture's lower
    // edge: below her face, above the copyright and clear of the menus' papers to the right, it
    // covers nothing the player uses and stays in place while the menus slide.
    SmartPtr<IVisualObject> pHeroine = pPanel->getObject(1, 0, 0);
    int nHeroX = 0, nHeroY = 0;
    pHeroine->getPosition(nHeroX, nHeroY);
    SmartPtr<Image> pNoteImage = getImage("cork_pap_notice");
    // Half the difference in width centres the note on the panel: with a panel 220 wide and a note
    // 180 wide, x is 15 + 20 = 35. Taking the note's height from her lower edge makes both end at
    // the same y.
    m_pSaveNote =
        new SaveNote(15 + (pPanel->getWidth() - pNoteImage->getWidth()) / 2,
                     nHeroY + pHeroine->getHeight() - pNoteImage->getHeight(), pHeroine->getZ() + 1);
    addSprite(m_pSaveNote.get());

    // The panel has a margin of 15 on both sides. With a panel 210 wide on a screen 640 wide, the
    // sliding area starts at 240, its centre is 440 and the slide distance is 640 - 240 + 25 =
    // 425. The extra 25 also takes objects off the screen whose home lies up to 25 pixels left of
    // the area.
    m_nPanelRight = 15 + pPanel->getWidth() + 15;
    m_nBoardCentreX = (pApp->getScreenWidth() + m_nPanelRight) / 2;
    m_nSlideDistance = pApp->getScreenWidth() - m_nPanelRight + 25;

    // Menu 0 is built standing at home, without a slide, and becomes the bottom entry of the
    // stack. Menus 1 and 2 wait for their first slideMenu call.
    buildMainMenu();
    m_lMenuStack.append(kMenuMain);
    m_bSliding = false;
    m_nIgnoreUntil = -1;
}

SmartPtr<Button> MenuMode::newStyledButton(const char* pText, int nId, const char* pStyle) {
    SmartPtr<Button> pButton = new Button(pText, nId);
    pButton->setStyle(pStyle);
    addControl(pButton.get());
    return pButton;
}

// The list owns the new record until deleteSlides. Pass the object only after its final
// setPosition, because the record takes its home from where the object stands now.
void MenuMode::addSlide(SmartPtr<IVisualObject> pObject, ORV::List<SlideElement*>& lSlides) {
    lSlides.append(new SlideElement(pObject));
}

// Places menu 0 around m_nBoardCentreX, which onStart must have set. The depths keep the layers
// apart: the cork board at 1, the player's paper and the description paper at 2, the pins, buttons
// and text at 3 and the "not me" note at 4.
void MenuMode::buildMainMenu() {
    ORV_TRACE("MenuMode::buildMainMenu");
    const int nC = m_nBoardCentreX;
    ORV::List<SlideElement*>& lSlides = m_lMainSlides;

    m_pPlayerButton = new PlayerNote(kCmdPlayer);
    addControl(m_pPlayerButton.get());
    m_pPlayerButton->setPosition(nC - m_pPlayerButton->getWidth() / 2, 30);
    m_pPlayerButton->setZ(2);
    addSlide(m_pPlayerButton.get(), lSlides);
    // The pins are hung from the button's actual place and size, so they follow when the paper
    // changes: one near its lower left corner, the other near its upper right.
    int nBx = 0, nBy = 0;
    m_pPlayerButton->getPosition(nBx, nBy);
    SmartPtr<Sprite> pPin =
        addSprite(new Sprite(getImage("cork_pin"), nBx + 15, nBy + m_pPlayerButton->getHeight() - 20, 3));
    addSlide(pPin.get(), lSlides);
    pPin = addSprite(new Sprite(getImage("cork_pin1"), nBx + m_pPlayerButton->getWidth() - 15, nBy + 10, 3));
    addSlide(pPin.get(), lSlides);
    m_pNotMeNote = addSprite(new Sprite(getImage("cork_notme"), nC - 50, 40, 4));
    m_pNotMeNote->setVisible(false);
    addSlide(m_pNotMeNote.get(), lSlides);

    // The three game types side by side.
    SmartPtr<Table> pTypes = new Table(this);
    pTypes->setCellHSpacing(-10);
    // The three buttons are kept as members because updateModeDescription compares the hovered
    // control with them to choose the text.
    m_pCareerButton = newStyledButton("career", kCmdCareer, "PaperButton");
    m_pTimedButton = newStyledButton("timed", kCmdTimed, "PaperButton");
    m_pFreePlayButton = newStyledButton("freeplay", kCmdFreePlay, "PaperButton");
    for (Button* pButton : {m_pCareerButton.get(), m_pTimedButton.get(), m_pFreePlayButton.get()}) {
        pTypes->newCell(1);
        pTypes->addToCell(pButton, Table::kAlignMiddle);
    }
    pTypes->updateLayout();
    pTypes->setZ(3);
    pTypes->setPosition(nC - pTypes->getWidth() / 2, 120);
    addSlide(pTypes.get(), lSlides);

    SmartPtr<Image> pPaperImage = getImage("cork_pap_grande");
    SmartPtr<Sprite> pPaper = addSprite(new Sprite(pPaperImage, nC - pPaperImage->getWidth() / 2, 200, 2));
    addSlide(pPaper.get(), lSlides);
    int nPx = 0, nPy = 0;
    pPaper->getPosition(nPx, nPy);
    // The description is written on the paper's ruled lines: within their columns, its lines
    // as far apart as the rules, the first standing on the first rule.
    m_pModeDesc = new Label(getString("ModeNone"), nPx + kDescRuleLeft, nPy + 25, 3,
                            kDescRuleRight - kDescRuleLeft, true);
    SmartPtr<Font> pDescFont = getFont("Rovia::ModeDescLabel");
    // The spacing makes up the difference between the font's own line height and the 22 pixels
    // between rules: a height of 18 gives 4 and a height of 24 gives -2, and in both cases the
    // lines are 22 apart.
    pDescFont->setLineSpacing(kDescRulePitch - pDescFont->getLineHeight());
    m_pModeDesc->setFont(pDescFont);
    m_pModeDesc->setPadding(0);
    m_pModeDesc->setLines(4);
    // Replaces the provisional y given at construction. If the baseline lies 15 below the top of a
    // line, the label goes to nPy + 40 - 15 = nPy + 25 and its first line stands on the rule at
    // nPy + 40. The sum relies on the padding being 0.
    m_pModeDesc->setPosition(nPx + kDescRuleLeft, nPy + kDescFirstRule - baselineOf(*pDescFont));
    addSprite(m_pModeDesc.get());
    addSlide(m_pModeDesc.get(), lSlides);

    SmartPtr<Image> pCorkImage = getImage("cork_cork");
    SmartPtr<Sprite> pCork = addSprite(new Sprite(pCorkImage, nC - pCorkImage->getWidth() / 2 - 5, 20, 1));
    addSlide(pCork.get(), lSlides);

    // The bottom bar: the album over options, tutorial and exit.
    m_pBottomBar = new Table(this);
    m_pBottomBar->setCellVSpacing(-10);
    m_pBottomBar->setCellHSpacing(10);
    m_pBottomBar->addToCell(newStyledButton("viewphoto", kCmdAlbum, "LongButton").get(), Table::kAlignMiddle);
    m_pBottomBar->newCell(1);
    m_pBottomBar->newRow();
    // Both arrays are read with one index, so a new button needs an entry at the same place in
    // each, and the loop's bound of 3 raised.
    const char* const apKeys[] = {"options", "tutorial", "exit"};
    const int anIds[] = {kCmdOptions, kCmdTutorial, kCmdExit};
    for (int i = 0; i < 3; ++i) {
        m_pBottomBar->newCell(1);
        m_pBottomBar->addToCell(newStyledButton(apKeys[i], anIds[i], "LongButton").get(),
                                Table::kAlignMiddle);
    }
    m_pBottomBar->updateLayout();
    m_pBottomBar->setZ(3);
    // The bar is centred on x 430 and ends at y 480: a bar 90 high starts at 390.
    m_pBottomBar->setPosition(430 - m_pBottomBar->getWidth() / 2, 480 - m_pBottomBar->getHeight());
    addSlide(m_pBottomBar.get(), lSlides);
}

// Title and button share one table, so a single slide record moves both and they cannot drift
// apart.
void MenuMode::addMenuTitle(const char* pImage, ORV::List<SlideElement*>& lSlides) {
    SmartPtr<Table> pTitle = new Table(this);
    // Room between the title and the button, so that the two read apart.
    pTitle->setCellHSpacing(kTitleSpacing);
    pTitle->addToCell(new Sprite(getImage(pImage), 0, 0, 0), Table::kAlignMiddle);
    pTitle->newCell(1);
    pTitle->addToCell(newStyledButton("back", kCmdBack, "").get(), Table::kAlignMiddle);
    pTitle->updateLayout();
    pTitle->setZ(3);
    pTitle->setPosition(m_nPanelRight + 10, 5);
    addSlide(pTitle.get(), lSlides);
}

SmartPtr<QOXMenuSelection> MenuMode::newMenuSelection(const char* pTitle, int nId, SmartPtr<Image> pPicture) {
    SmartPtr<QOXMenuSelection> pSelection = new QOXMenuSelection(this, nId, true);
    SmartPtr<Table> pContent = pSelection->getContentTable();
    pContent->addToCell(new Sprite(getImage(pTitle), 0, 0, 0), Table::kAlignBottom | Table::kAlignHCenter);
    pContent->newRow();
    pContent->newCell(1);
    // With a null picture the cell below the title stays empty and current; buildWorkplaceMenu
    // relies on this when it adds its snapshot and frame there.
    if (pPicture.get() != nullptr) {
        pContent->addToCell(new Sprite(pPicture, 0, 0, 0), Table::kAlignTop | Table::kAlignHCenter);
    }
    return pSelection;
}

// Index i picks the title, the snapshot, the command id and the place on the screen, and doCommand
// later turns the id back into an index for s_apSceneNames, so these orders must agree. For i = 2
// that is the restaurant, id 18, at (230, 282).
void MenuMode::buildWorkplaceMenu() {
    ORV_TRACE("MenuMode::buildWorkplaceMenu");
    addMenuTitle("text_scenario", m_lScenarioSlides);
    const char* const apTitles[] = {"text_bar", "text_disco", "text_restaurant", "text_beach"};
    const char* const apSnaps[] = {"snaps_bar.anim", "snaps_disco.anim", "snaps_rest.anim",
                                   "snaps_playa.anim"};
    for (int i = 0; i < 4; ++i) {
        SmartPtr<QOXMenuSelection> pSelection = newMenuSelection(apTitles[i], kCmdWorkplace0 + i, nullptr);
        SmartPtr<AnimSprite> pSnap = new AnimSprite(getApp()->getAnimation(apSnaps[i]), 0, 0, 0);
        // The list is what lets update() advance the snapshot; it goes on running while this menu
        // is out of sight.
        m_lSnapshots.append(pSnap);
        SmartPtr<Table> pContent = pSelection->getContentTable();
        pContent->addToCell(pSnap.get(), Table::kAlignMiddle);
        // Added after the snapshot into the same cell, so that the frame lies over the picture.
        pContent->addToCell(new Sprite(getImage("screenframe"), 0, 0, 0), Table::kAlignMiddle);
        pSelection->setZ(3);
        pSelection->setPosition(kSelectionX[i], kSelectionY[i]);
        pSelection->updateLayout();
        addSlide(pSelection.get(), m_lScenarioSlides);
    }
}

void MenuMode::buildLengthMenu() {
    ORV_TRACE("MenuMode::buildLengthMenu");
    addMenuTitle("text_playtime", m_lTimeSlides);
    // The order must match kMinutes, since the id carries only the index: i = 2 shows
    // "text_10min", reports id 22 and so selects kMinutes[2] = 10.
    const char* const apTitles[] = {"text_3min", "text_5min", "text_10min", "text_15min"};
    const char* const apClocks[] = {"clock_1", "clock_b", "clock_c", "clock_d"};
    // Clones are used because the insertion points are changed and the face is drawn into the
    // pictures, which must not alter the images other users get by these names. One clone of the
    // face serves all four clocks; each clock needs its own.
    SmartPtr<Image> pFace = getImage("clock")->clone();
    pFace->setInsPoint(0, 0);
    for (int i = 0; i < 4; ++i) {
        SmartPtr<Image> pPicture = getImage(apClocks[i])->clone();
        pPicture->setInsPoint(0, 0);
        // With both insertion points at (0, 0), the corners of face and clock coincide.
        pPicture->blit(pFace.get(), 0, 0);
        SmartPtr<QOXMenuSelection> pSelection = newMenuSelection(apTitles[i], kCmdLength0 + i, pPicture);
        pSelection->setZ(3);
        pSelection->setPosition(kSelectionX[i], kSelectionY[i]);
        pSelection->updateLayout();
        addSlide(pSelection.get(), m_lTimeSlides);
    }
}

ORV::List<SlideElement*>& MenuMode::slidesOf(int nMenu) {
    switch (nMenu) {
    case kMenuMain:
        return m_lMainSlides;
    case kMenuWorkplace:
        return m_lScenarioSlides;
    case kMenuLength:
        return m_lTimeSlides;
    default:
        ORV_THROW(ORV::FatalErrorException, "Unrecognized menu");
    }
}

const ORV::List<SlideElement*>& MenuMode::getSlides(int nMenu) const {
    // The cast only lets both versions share one switch; nothing is changed through it.
    return const_cast<MenuMode*>(this)->slidesOf(nMenu);
}

// ---- Sliding ----

void MenuMode::slideMenu(int nMenu, bool bSlideIn, float fDelay) {
    ORV_TRACE("MenuMode::slideMenu");
    // A reference taken before building: the builders append to this same list, so the loop below
    // finds the new records. An unknown menu number throws here, before m_bSliding is set.
    ORV::List<SlideElement*>& lSlides = slidesOf(nMenu);
    m_bSliding = true;
    if (lSlides.getLength() == 0) {
        CleanupTempImages cleanup;
        if (nMenu == kMenuMain) {
            buildMainMenu();
        } else if (nMenu == kMenuWorkplace) {
            buildWorkplaceMenu();
        } else {
            buildLengthMenu();
        }
    }
    for (auto* pNode = lSlides.getHeadNode(); pNode != nullptr; pNode = pNode->next) {
        SlideElement* pElement = pNode->value;
        pElement->m_bIn = bSlideIn;
        pElement->m_fDelay = fDelay;
        if (bSlideIn) {
            // The object jumps to the far right at once, even when a delay follows, so that it is
            // not seen at home before its slide begins. With home 430 and a distance of 425 it
            // starts at 855.
            pElement->m_pObject->setPosition(pElement->m_nHomeX + m_nSlideDistance, pElement->m_nHomeY);
            pElement->m_fOffset = static_cast<float>(m_nSlideDistance);
        } else {
            // A menu sliding out is taken to stand at home, so its position is left alone until
            // update moves it.
            pElement->m_fOffset = 0.0f;
        }
        m_lSliding.append(pElement);
    }
}

// Moves everything at once instead of through m_lSliding. It is called just before a day or story
// starts, so the player comes back to the main menu. A menu not built yet has an empty list and is
// passed over.
void MenuMode::resetSlides() {
    ORV_TRACE("MenuMode::resetSlides");
    m_lMenuStack.clear();
    m_lMenuStack.append(kMenuMain);
    for (int nMenu : {kMenuWorkplace, kMenuLength, kMenuMain}) {
        int nOffset = nMenu == kMenuMain ? 0 : m_nSlideDistance;
        for (auto* pNode = slidesOf(nMenu).getHeadNode(); pNode != nullptr; pNode = pNode->next) {
            SlideElement* pElement = pNode->value;
            pElement->m_fOffset = static_cast<float>(nOffset);
            pElement->m_pObject->setPosition(pElement->m_nHomeX + nOffset, pElement->m_nHomeY);
        }
    }
}

void MenuMode::update(float fDt) {
    // A long frame counts as 1/32 s at most, so a hitch moves a slide by no more than 1500 *
    // 0.03125 = about 47 pixels instead of making it jump to its end.
    fDt = fDt > 0.03125f ? 0.03125f : fDt;
    for (auto* pNode = m_lSnapshots.getHeadNode(); pNode != nullptr; pNode = pNode->next) {
        pNode->value->update(fDt);
    }
    if (m_bSliding) {
        const float fDistance = static_cast<float>(m_nSlideDistance);
        auto* pNode = m_lSliding.getHeadNode();
        while (pNode != nullptr) {
            SlideElement* pElement = pNode->value;
            // Fetched before the node may be removed below.
            auto* pNext = pNode->next;
            pElement->m_fDelay -= fDt;
            if (pElement->m_fDelay <= 0.0f) {
                // At 60 frames per second a step is 1500 / 60 = 25 pixels, so a distance of 425
                // takes 17 frames once the delay has run out.
                float fStep = kSlideSpeed * fDt;
                float fOffset = pElement->m_bIn ? pElement->m_fOffset - fStep : pElement->m_fOffset + fStep;
                fOffset = fOffset < 0.0f ? 0.0f : fOffset > fDistance ? fDistance : fOffset;
                pElement->m_fOffset = fOffset;
                pElement->m_pObject->setPosition(
                    static_cast<int>(static_cast<float>(pElement->m_nHomeX) + fOffset), pElement->m_nHomeY);
                // The clamp above puts a finished record exactly on a bound, 0 for in and the full
                // distance for out, so this test catches the arrival.
                if (fOffset >= fDistance || fOffset <= 0.0f) {
                    m_lSliding.removeNode(pNode);
                }
            }
            pNode = pNext;
        }
        if (m_lSliding.getLength() == 0) {
            m_bSliding = false;
            // The controls have moved under a mouse that may be resting, so its position is sent
            // again for the hovered control to be found anew.
            getApp()->resendMousePosition();
        }
    } else {
        updateModeDescription();
    }
    // Tested again rather than joined to the branch above, so that preloading resumes in the very
    // frame in which the last slide ends, yet does not run during one.
    if (!m_bSliding) {
        getApp()->updatePreloading();
    }
    updateSaveNote();
}

void MenuMode::updateSaveNote() {
    m_pSaveNote->setRefusal(getApp()->getSaveRefusal());
}

void MenuMode::updateModeDescription() {
    SmartPtr<Control> pHovered = getHoveredControl();
    // The text is set only when the hovered control changes. m_pHovered starts out null, which
    // agrees with the "ModeNone" text the label was built with.
    if (pHovered.get() == m_pHovered.get()) {
        return;
    }
    m_pHovered = pHovered;
    Control* pControl = pHovered.get();
    m_pNotMeNote->setVisible(pControl != nullptr && pControl == m_pPlayerButton.get());
    // Stays in force when nothing is hovered and for controls other than the three game types,
    // such as the bottom bar.
    const char* pKey = "ModeNone";
    if (pControl != nullptr && pControl == m_pCareerButton.get()) {
        pKey = "ModeStory";
    } else if (pControl != nullptr && pControl == m_pTimedButton.get()) {
        pKey = "ModeTimed";
    } else if (pControl != nullptr && pControl == m_pFreePlayButton.get()) {
        pKey = "ModeFreePlay";
    }
    m_pModeDesc->setText(getString(pKey));
}

// ---- Focus and input ----

void MenuMode::onGainFocus() {
    ORV_TRACE("MenuMode::onGainFocus");
    GameApp* pApp = getApp();
    // With the clock at 12000, commands are dropped up to 12499 and served from 12500 on.
    m_nIgnoreUntil = pApp->getTicks() + kFocusGuardMs;
    // Cleared before the lookup, so that the early return below leaves no record from an earlier
    // visit behind.
    m_pPlayer = nullptr;
    pApp->showCursor(true);
    if (pApp->isExitConfirmEnabled()) {
        // Read before playMusic, which would replace it. The former track is purged only if there
        // was one and it is not the menu's own.
        String sPlaying = pApp->getCurrentMusic();
        pApp->playMusic("st_intro", true);
        if (sPlaying.length() > 0 && sPlaying != "st_intro") {
            pApp->purgeMusic(sPlaying.c_str());
        }
    }

    ProfileManager* pManager = getProfileManager();
    String sName = pApp->getSetting(ProfileManager::kCurrentPlayerKey);
    // The stored name can be missing or name a profile that is gone. The first existing profile
    // then takes its place; with none at all the player must enter a name, and this method runs
    // again when the menu regains the focus.
    if (sName.length() == 0 || !pManager->hasProfile(sName.c_str())) {
        ORV::List<String> lNames = pManager->getProfileNames();
        if (lNames.getLength() == 0) {
            CreateProfileDialog* pCreate = new CreateProfileDialog(pManager, nullptr);
            pCreate->disableCancel();
            pApp->startMode(pCreate);
            return;
        }
        pApp->setSetting(ProfileManager::kCurrentPlayerKey, lNames.get(0).c_str());
    }
    // Read again because the fallback above may just have changed the setting.
    m_sPlayerName = pApp->getSetting(ProfileManager::kCurrentPlayerKey);
    // The cast requires that the profile manager's records are QOXPlayer objects. The pointer
    // stays the manager's and must not be deleted here.
    m_pPlayer = static_cast<QOXPlayer*>(pManager->getProfile(m_sPlayerName.c_str()));
    m_pPlayerButton->setText(pApp->formatString("WelcomeFmt", "%s", m_pPlayer->getName().c_str()).c_str());
    pManager->saveProfiles();
    // Wrapping the setting in a String makes this a comparison of text, not of pointers.
    if (String(pApp->getSetting("DoneWelcome")) != "YES") {
        GameMode* pWelcome = newWelcomeDialog();
        if (pWelcome != nullptr) {
            pApp->setSetting("DoneWelcome", "YES");
            pApp->startMode(pWelcome);
        }
    }
    // Comes after the player choice, the profiles and "DoneWelcome" have been set, so one write
    // takes them all in. The note is refreshed afterwards to show how this write went.
    pApp->writeSettings();
    updateSaveNote();
}

void MenuMode::onEnd() {
    releaseProfileManager();
}

bool MenuMode::onKeyDown(int nKey, int nModifiers) {
    if (nKey == kKeyEscape) {
        getApp()->showExitConfirm();
        return true;
    }
    return QOXMode::onKeyDown(nKey, nModifiers);
}

int MenuMode::callback(int nId, int nData) {
    ORV_TRACE("MenuMode::callback");
    // The start-again dialog answers through this same callback just as the menu gets the focus
    // back, when the guard would drop it. The flag lets one command past both checks and is then
    // cleared.
    if (!m_bAwaitingAnswer && (m_bSliding || getApp()->getTicks() < m_nIgnoreUntil)) {
        return 0;
    }
    m_bAwaitingAnswer = false;
    doCommand(nId);
    return 0;
}

// ---- Commands ----

void MenuMode::startDay(const char* pScene, int nPlayMode, int nDifficulty, int nMinutes) {
    // Only timed days pass a length; the tutorial and free play pass 0 minutes.
    getApp()->startMode(new PlayMode(pScene, nPlayMode, nDifficulty, m_pPlayer, nMinutes));
}

// Several cases call doCommand again for the next step, which goes past the filter in callback: a
// timed game runs from kCmdTimed to kCmdChooseWorkplace and, after the workplace click, to
// kCmdChooseLength.
void MenuMode::doCommand(int nCommand) {
    ORV_TRACE("MenuMode::doCommand");
    GameApp* pApp = getApp();
    switch (nCommand) {
    case kCmdExit:
        pApp->showExitConfirm();
        break;
    case kCmdOptions:
        pApp->startMode(new QOXGameOptions(nullptr, 0, 0));
        break;
    case kCmdHighScores: {
        // The pause comes on top first, so that it sees the fullscreen state the player had.
        QOXApp* pGame = static_cast<QOXApp*>(pApp);
        pGame->showPauseDialog();
        GameApp::minimizeApp();
        openHighScorePage(pGame->trackingQuery().c_str());
        break;
    }
    case kCmdAlbum: {
        SlideList lAlbum;
        {
            // This story object exists only to be asked for the album. The braces end it before
            // the album starts, while lAlbum, declared outside them, lives on.
            StoryManagerMode story(0, 0, m_pPlayer);
            lAlbum = story.getAlbum();
        }
        GameMode* pAlbum = newAlbum(lAlbum);
        if (pAlbum != nullptr) {
            pApp->startMode(pAlbum);
        }
        break;
    }
    case kCmdTutorial:
        startDay("disco", PlayState::kModeTutorial, PlayState::kDifficultyEasy, 0);
        break;
    case kCmdPlayer:
        pApp->startMode(new SelectProfileDialog(getProfileManager(), 0));
        break;
    case kCmdCareer:
        m_nGameType = kCareer;
        if (m_pPlayer != nullptr && m_pPlayer->m_bStoryInProgress) {
            // Set before the dialog starts so that its answer is let through: kCmdChooseLength
            // begins anew and kCmdContinueStory goes on with the running story.
            m_bAwaitingAnswer = true;
            pApp->startMode(new StartAgainDlg(this, -1, kCmdChooseLength, kCmdContinueStory, nullptr));
        } else {
            doCommand(kCmdChooseLength);
        }
        break;
    case kCmdTimed:
    case kCmdFreePlay:
        m_nGameType = nCommand == kCmdTimed ? kTimed : kFreePlay;
        doCommand(kCmdChooseWorkplace);
        break;
    case kCmdContinueStory:
        // A continued story takes its difficulty and day length from the player's record, not from
        // the present settings, which apply to a new story.
        pApp->startMode(
            new StoryManagerMode(m_pPlayer->m_nStoryDifficulty, m_pPlayer->m_nStoryMinutes, m_pPlayer));
        break;
    case kCmdChooseWorkplace:
        slideMenu(kMenuMain, false, 0.0f);
        // The 0.1 s delay lets the old menu move off before the new one comes in.
        slideMenu(kMenuWorkplace, true, 0.1f);
        m_lMenuStack.prepend(kMenuWorkplace);
        break;
    case kCmdChooseLength:
        // The menu to leave depends on the path, so it is read from the stack before the prepend:
        // career comes from the main menu and ends with [2, 0], timed comes from the workplaces
        // and ends with [2, 1, 0].
        slideMenu(getCurrentMenu(), false, 0.0f);
        slideMenu(kMenuLength, true, 0.1f);
        m_lMenuStack.prepend(kMenuLength);
        break;
    case kCmdWorkplace0:
    case kCmdWorkplace0 + 1:
    case kCmdWorkplace0 + 2:
    case kCmdWorkplace0 + 3:
        m_nScene = nCommand - kCmdWorkplace0;
        // Free play needs no length and starts here; a timed game keeps m_nScene until the length
        // is chosen.
        if (m_nGameType == kFreePlay) {
            resetSlides();
            startDay(StoryManagerMode::s_apSceneNames[m_nScene], PlayState::kModeFreePlay,
                     settingInt("Difficulty"), 0);
        } else if (m_nGameType == kTimed) {
            doCommand(kCmdChooseLength);
        } else {
            ORV_THROW(ORV::FatalErrorException, "Shouldn't be here");
        }
        break;
    case kCmdLength0:
    case kCmdLength0 + 1:
    case kCmdLength0 + 2:
    case kCmdLength0 + 3: {
        int nMinutes = kMinutes[nCommand - kCmdLength0];
        if (m_nGameType == kCareer) {
            resetSlides();
            // The old story is given up only now that a length is chosen. A player who picked
            // "start again" but then goes back from the length menu can still continue it.
            m_pPlayer->m_bStoryInProgress = false;
            pApp->startMode(new StoryManagerMode(settingInt("Difficulty"), nMinutes, m_pPlayer));
        } else if (m_nGameType == kTimed) {
            resetSlides();
            startDay(StoryManagerMode::s_apSceneNames[m_nScene], PlayState::kModeTimed,
                     settingInt("Difficulty"), nMinutes);
        }
        break;
    }
    case kCmdBack:
        // The main menu stays at the bottom, so with one entry nothing happens. From [2, 1, 0]
        // menu 2 is taken off and slides out, and getCurrentMenu then gives menu 1 to slide in.
        if (m_lMenuStack.getLength() > 1) {
            int nLeaving = m_lMenuStack.removeAt(0);
            slideMenu(nLeaving, false, 0.0f);
            slideMenu(getCurrentMenu(), true, 0.1f);
        }
        break;
    default:
        break;
    }
}

// ---- Screens of other parts ----

GameMode* MenuMode::newAlbum(const SlideList& lSlides) {
    return new SlideshowMode(lSlides, true);
}

// onGainFocus asks for this only while "DoneWelcome" is not "YES", and passes the new object on to
// startMode.
GameMode* MenuMode::newWelcomeDialog() {
    return new WelcomeDialog();
}

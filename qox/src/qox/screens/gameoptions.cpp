/*
 * Extends the engine's options dialog instead of building its own. The constructor picks the
 * sections and notes whether a target was given; onStart lets the base build its content, then
 * adds rows and buttons to the base's tables. Without a target there is also a difficulty group,
 * whose choice callback writes to the application's settings, and a credits button, for which
 * callback starts the mode that newCredits has filled.
 */
#include "qox/screens/gameoptions.h"

#include "fenlow/app/gameapp.h"
#include "fenlow/ui/button.h"
#include "fenlow/ui/creditsmode.h"
#include "orv2/error.h"
#include "qox/app/helpers.h"
#include "qox/app/qoxapp.h"

using ORV::SmartPtr;

namespace {

// Pixels between the buttons at the dialog's foot.
const int kButtonGap = 12;

} // namespace

QOXGameOptions::QOXGameOptions(ICallbackTarget* pTarget, int nContinueResult, int nExitResult)
    : GameOptionsDialog(pTarget, nContinueResult, nExitResult), m_bHasTarget(pTarget != nullptr) {
    setSections(kSectionVolumes | kSectionDisplay);
    setTestSound(GameApp::get()->getSample("snd_register"));
}

QOXGameOptions::~QOXGameOptions() {}

void QOXGameOptions::onStart() {
    ORV_TRACE("QOXGameOptions::onStart");
    // The base goes first, because the controls and buttons tables used below come from it and are
    // only extended here.
    GameOptionsDialog::onStart();
    // The buttons fit their captions: without a gap, two of them touch.
    getButtonsTable()->setCellHSpacing(kButtonGap);
    // With a target the dialog is complete at this point and the difficulty group stays empty.
    if (m_bHasTarget) {
        return;
    }
    int nDifficulty = settingInt("Difficulty");
    // A nested table gives the three radio buttons a column each under a title spanning all three,
    // without changing the columns of the base's table, where the block fills one cell two columns
    // wide.
    SmartPtr<Table> pBlock = new Table(this);
    pBlock->newCell(3);
    addNamedImageTo(pBlock, "text_difficulty", Table::kAlignMiddle);
    pBlock->newRow();
    const char* const apKeys[] = {"text_easy", "text_medium", "text_hard"};
    for (int i = 0; i < 3; ++i) {
        pBlock->newCell(1);
        // The ids follow the order of the keys: i = 2 gives "text_hard" the id 2002, kIdHard. The
        // enum values must stay consecutive for this and for the subtraction in callback.
        SmartPtr<RadioButton> pRadio = new RadioButton(this, apKeys[i], kIdEasy + i);
        pBlock->addToCell(pRadio.get(), Table::kAlignLeft | Table::kAlignTop);
        m_rgDifficulty.append(pRadio);
        pRadio->setChecked(nDifficulty == i);
    }
    SmartPtr<Table> pControls = getControlsTable();
    pControls->newRow();
    pControls->newCell(2);
    pControls->addToCell(pBlock.get(), Table::kAlignMiddle);

    SmartPtr<Table> pButtons = getButtonsTable();
    pButtons->newCell(1);
    pButtons->setCellFlags(Table::kCellNoStretch);
    SmartPtr<Button> pCredits = new Button("credits", kIdCredits);
    addControl(pCredits.get());
    pButtons->addToCell(pCredits.get(), Table::kAlignLeft | Table::kAlignTop);
}

int QOXGameOptions::callback(int nId, int nData) {
    ORV_TRACE("QOXGameOptions::callback");
    GameOptionsDialog::callback(nId, nData);
    if (nId >= kIdEasy && nId <= kIdHard) {
        m_rgDifficulty.select(nId);
        // The offset from kIdEasy is stored: id 2001 writes "1", which the next onStart reads back
        // as 1 to check the second button.
        getApp()->setSetting("Difficulty", ORV::String::format("%d", nId - kIdEasy).c_str());
    } else if (nId == kIdCredits) {
        getApp()->startMode(newCredits());
    }
    return 0;
}

CreditsMode* QOXGameOptions::newCredits() {
    ORV_TRACE("QOXGameOptions::newCredits");
    GameApp* pApp = GameApp::get();
    CreditsMode* pCredits = new CreditsMode();
    // The title screen's picture without its title: the credits' lines would cross the big
    // letters of the title.
    pCredits->setBackground("credits_back");
    pCredits->setFadeStrips(25, 3);
    pCredits->setTextArea(30, 450);
    pCredits->addImage("qox_main", true);
    pCredits->addText(pApp->formatString("AboutVerFmt", "%d%d%d", QOXApp::kVersionMajor,
                                         QOXApp::kVersionMinor, QOXApp::kVersionBuild)
                          .c_str(),
                      true);
    pCredits->addText(pApp->getString("Copyright"), true);
    struct Block {
        const char* pHeading;
        const char* pNamesKey;
    };
    const Block aBlocks[] = {{"text_design_g", "CredDesign"},     {"text_programming_g", "CredProgramming"},
                             {"text_art_g", "CredArt"},           {"text_musicsfx_g", "CredMusicSfx"},
                             {"text_business_g", "CredBusiness"}, {"text_acknow_g", "CredLibraries"}};
    // Blocks are queued in array order, each as a gap, its heading picture and its names, so a new
    // section needs only another pair above.
    for (const Block& block : aBlocks) {
        pCredits->addSpace(20);
        pCredits->addImage(block.pHeading, true);
        pCredits->addText(pApp->getString(block.pNamesKey), true);
    }
    pCredits->addSpace(20);
    pCredits->addText(pApp->getString("Copyright"), true);
    return pCredits;
}

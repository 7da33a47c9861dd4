// PostScoreMode: the name-entry dialog for posting a day's score to the game's high-score page.
// Its content comes from the layout file "postscore.ui", which must name four items: the edit box
// "PostName", the buttons "BtnPost" and "BtnCancel" and the label "TotalScore" (a missing one,
// or one of another type, is a data error: FatalErrorException naming it). It provides the
// half-transparent picture "::HSEditBack" that the layout may use behind the edit box.
//
// The edit box starts with the player's post name (the profile name when none was used yet) and
// has the keyboard; "post" is enabled only while the name is not empty. Post stores the name in
// the player record (saved with the profiles), opens the high-score page in the browser with the
// name, the score and the proof code as query parameters (each URL-encoded, so no name can add
// or change a parameter; nothing passes through a shell) and ends the dialog. Cancel ends it.
//
// Borrows the player record, which must outlive the dialog. Main thread only.
#pragma once

#include "orv2/str.h"
#include "qox/app/qoxdialog.h"

class Button;
class EditBox;
class Label;
class QOXPlayer;

class PostScoreMode : public QOXDialog {
public:
    // Callback ids the dialog gives its items.
    enum Id { kIdPost = 0, kIdCancel = 1, kIdNameChanged = 2 };
    // The picture the dialog provides for the layout.
    static constexpr const char* kEditBackImage = "::HSEditBack";
    // The layout file.
    static constexpr const char* kLayoutFile = "postscore.ui";

    // The score (the day's earnings), a copy of the proof code (null as ""), the player.
    PostScoreMode(int nScore, const char* pProofCode, QOXPlayer* pPlayer);
    // Logs "B: <PSM".
    ~PostScoreMode() override;

    // Logs "B: >PSM", provides "::HSEditBack" once, loads the layout and sets its items up.
    void onStart() override;
    // kIdPost posts, kIdCancel ends the dialog, kIdNameChanged enables "post" by the name's
    // length; other ids are ignored. Returns 0.
    int callback(int nId, int nData) override;

    // The query the post sends: "name=<name>&score=<score>&code=<proof code>", each value
    // URL-encoded.
    static ORV::String buildQuery(const char* pName, int nScore, const char* pProofCode);

    ORV::SmartPtr<EditBox> getNameEdit() const { return m_pNameEdit; }
    ORV::SmartPtr<Button> getPostButton() const { return m_pPostButton; }
    ORV::SmartPtr<Label> getScoreLabel() const { return m_pScoreLabel; }

private:
    // The named item of the layout as the type; FatalErrorException when it is missing or of
    // another type.
    template <class T>
    ORV::SmartPtr<T> requireItem(const char* pName);
    // Stores the name, saves the profiles, opens the high-score page and ends the dialog.
    void post();

    int m_nScore;                        // the score to post
    ORV::SmartPtr<EditBox> m_pNameEdit;  // "PostName"
    ORV::String m_sProofCode;            // the score's proof code, as handed in
    ORV::SmartPtr<Button> m_pPostButton; // "BtnPost"
    QOXPlayer* m_pPlayer;                // the player; not owned
    ORV::SmartPtr<Label> m_pScoreLabel;  // "TotalScore"
};

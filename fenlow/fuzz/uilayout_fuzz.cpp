// Reads the input as the UI layout file "fuzz.ui" into a table of a mode, under a theme with the
// frame style "plain" (over the pictures "corner", "edge" and "back"), the radio-button pictures
// and the button style "" available; the pictures "back" and "corner" may be named by image
// children. The reader's exceptions answer broken files. Then the table is laid out and placed.
// Invariant: the table and every named item it reports measure to sizes that are not negative,
// except a table without rows, which is 0 wide and minus its vertical spacing high by design.
//
// Seeds (corpus/uilayout_fuzz/): make_seeds.py.
#include "fenlow/app/gamemode.h"
#include "fenlow/ui/theme.h"
#include "fenlow/ui/uiloader.h"
#include "orv2/error.h"

#include "fuzz_app.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>

namespace {

class FuzzMode : public GameMode {
public:
    int callback(int, int) override { return 0; }
};

const char* const kTheme =
    "framestyle plain\nframe ul corner\nframe ur corner\nframe ll corner\nframe lr corner\n"
    "frame top edge\nframe bottom edge\nframe left edge\nframe right edge\nframe back back\n"
    "radiobuttonimages corner back\nbuttonimage normal back\nbuttonimage pushed back\n"
    "buttonimage highlight back\nbuttonimage disabled back\n";

// The pictures and the theme, once per process.
void installTheme(GameApp& app) {
    static bool s_bDone = false;
    if (s_bDone) {
        return;
    }
    s_bDone = true;
    app.addImage("corner", app.createImage(4, 4, 1), true);
    app.addImage("edge", app.createImage(4, 4, 1), true);
    app.addImage("back", app.createImage(8, 8, 1), true);
    qoxfuzz::InputResources files(app);
    files.add("fuzz.theme", kTheme, std::strlen(kTheme));
    ORV::SmartPtr<Theme> pTheme = new Theme();
    pTheme->load("fuzz.theme");
    app.setTheme(pTheme);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
    if (nSize > 4096) {
        return 0;
    }
    GameApp& app = qoxfuzz::fuzzApp("uilayout_fuzz");
    installTheme(app);
    std::string sText(reinterpret_cast<const char*>(pData), nSize);
    {
        qoxfuzz::InputResources files(app);
        files.add("fuzz.ui", sText);
        FuzzMode mode;
        ORV::SmartPtr<Table> pTable = new Table(&mode);
        try {
            loadUILayout(&mode, "fuzz.ui", pTable);
        } catch (const ORV::Exception&) {
            // A broken file; what was made before the error stays.
        }
        try {
            pTable->setPosition(20, 20);
            int nW = -1;
            int nH = -1;
            pTable->getSize(nW, nH);
            qoxfuzz::check(nW >= 0 && (nH >= 0 || pTable->getRowCount() == 0));
            std::istringstream words(std::string(sText.c_str()));
            std::string sWord;
            for (int i = 0; i < 64 && words >> sWord; ++i) {
                if (sWord.size() > 5 &&
                    (sWord.compare(0, 5, "name:") == 0 || sWord.compare(0, 5, "NAME:") == 0)) {
                    ORV::SmartPtr<IVisualObject> pItem = pTable->findItem(sWord.c_str() + 5);
                    if (ORV::notNULL(pItem)) {
                        int nItemW = -1;
                        int nItemH = -1;
                        pItem->getSize(nItemW, nItemH);
                        Table* pItemTable = dynamic_cast<Table*>(pItem.get());
                        qoxfuzz::check(nItemW >= 0 && (nItemH >= 0 || (pItemTable != nullptr &&
                                                                       pItemTable->getRowCount() == 0)));
                    }
                }
            }
        } catch (const ORV::Exception&) {
            // A layout the theme cannot frame (a frame style without edges, say) fails here.
        }
        pTable->clear();
    }
    app.purgeImagesNotIn(ORV::List<ORV::String>());
    return 0;
}

// Theme's process-wide table of font factories: registration and font creation by class name,
// in any case.
#include "fenlow/ui/theme.h"

#include "orv2/error.h"

#include <gtest/gtest.h>

#include <string>

using ORV::List;
using ORV::SmartPtr;
using ORV::String;

namespace {

// A font that only remembers which factory made it.
class TaggedFont : public Font {
public:
    explicit TaggedFont(const std::string& sTag) : m_sTag(sTag) {}
    // The copy keeps the tag, so a cloned font can still be traced to the factory that made it.
    SmartPtr<Font> clone() override { return new TaggedFont(m_sTag); }
    void drawString(SmartPtr<Image> pTarget, int nX, int nY, const char* pText) override {}
    bool hasGlyph(char c) override { return true; }
    int getTextWidth(const char* pText) override { return 0; }
    int getLineHeight() override { return 0; }

    std::string m_sTag; // the factory's tag
};

// Makes TaggedFonts and keeps the arguments of its last call.
class TaggingFactory : public FontFactory {
public:
    explicit TaggingFactory(const std::string& sTag) : m_sTag(sTag) {}
    SmartPtr<Font> createFont(const List<String>& lArgs) override {
        // Kept so that a test holding the factory can read the arguments after createFont has
        // returned.
        m_lLastArgs = lArgs;
        return new TaggedFont(m_sTag);
    }

    std::string m_sTag;       // written into each font
    List<String> m_lLastArgs; // arguments of the last createFont
};

// A null font and a font of another class both fail the cast and give the fallback text, so a
// wrong result shows up as a failed string comparison instead of a crash.
std::string tagOf(const SmartPtr<Font>& pFont) {
    TaggedFont* pTagged = dynamic_cast<TaggedFont*>(pFont.get());
    return pTagged != nullptr ? pTagged->m_sTag : "(not a tagged font)";
}

TEST(ThemeFontFactories, ClassNamesIgnoreCase) {
    // The test keeps its own pointer to the factory because it reads m_lLastArgs after the calls
    // made through Theme.
    SmartPtr<TaggingFactory> pFactory = new TaggingFactory("first");
    Theme::registerFontFactory("MixedCase", pFactory);
    List<String> lArgs;
    lArgs.append("sheet");
    lArgs.append("12");
    // Each call overwrites the stored arguments, so the checks after the loop see those of the
    // last spelling, "MIXEDCASE".
    for (const char* pName : {"MixedCase", "mixedcase", "MIXEDCASE"}) {
        EXPECT_EQ(tagOf(Theme::createFont(pName, lArgs)), "first") << pName;
    }
    ASSERT_EQ(pFactory->m_lLastArgs.getLength(), 2);
    EXPECT_EQ(pFactory->m_lLastArgs[0], "sheet");
    EXPECT_EQ(pFactory->m_lLastArgs[1], "12");
}

TEST(ThemeFontFactories, ALaterRegistrationReplacesTheEarlierOne) {
    Theme::registerFontFactory("Replaced", new TaggingFactory("old"));
    // The name differs from the first one only in case, so both registrations must land on the
    // same entry. Registrations outlast a test, which is why each test here uses class names of
    // its own.
    Theme::registerFontFactory("REPLACED", new TaggingFactory("new"));
    EXPECT_EQ(tagOf(Theme::createFont("replaced", List<String>())), "new");
}

TEST(ThemeFontFactories, AnUnknownClassNamesItLowerCased) {
    // With one factory registered by this test, the lookup is known to fail on the name and not on
    // an empty table.
    Theme::registerFontFactory("Known", new TaggingFactory("known"));
    try {
        Theme::createFont("No Such Class", List<String>());
        FAIL() << "no exception";
    } catch (const ORV::FatalErrorException& e) {
        EXPECT_STREQ(e.getMessage(), "Can't find factory for font class 'no such class'");
    }
}

TEST(ThemeFontFactories, TheFactorysOwnErrorsPassThrough) {
    class FailingFactory : public FontFactory {
    public:
        SmartPtr<Font> createFont(const List<String>& lArgs) override {
            // With no arguments there is no element 0, so the error is raised inside the factory.
            // With "ok" as the only argument, that text becomes the tag.
            return new TaggedFont(lArgs.get(0).c_str());
        }
    };
    Theme::registerFontFactory("Failing", new FailingFactory());
    EXPECT_THROW(Theme::createFont("failing", List<String>()), ORV::FatalErrorException);
    // The same factory is called again after its failure, which shows that the error did not
    // remove the registration.
    EXPECT_EQ(tagOf(Theme::createFont("failing", List<String>(String("ok")))), "ok");
}

} // namespace

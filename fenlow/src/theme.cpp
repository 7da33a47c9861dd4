/*
 * Keeps one process-wide table of font factories and makes fonts through it. Registering and
 * looking up both lower-case the class name, so "Bitmap" and "bitmap" meet under one key. A
 * factory has to be registered before the first font of its class is asked for.
 */
#include "fenlow/theme.h"

#include "orv2/error.h"

using ORV::Hash;
using ORV::List;
using ORV::SmartPtr;
using ORV::String;

Hash<String, SmartPtr<FontFactory>>& Theme::getFontFactories() {
    // Made on first use, so that registering never depends on the order of static construction.
    static Hash<String, SmartPtr<FontFactory>> s_hFontFactories(97);
    return s_hFontFactories;
}

void Theme::registerFontFactory(const String& sClassName, SmartPtr<FontFactory> pFactory) {
    ORV_TRACE("Theme::registerFontFactory");
    getFontFactories().set(sClassName.toLower(), pFactory);
}

SmartPtr<Font> Theme::createFont(const String& sClassName, const List<String>& lArgs) {
    ORV_TRACE("Theme::createFont");
    String sKey = sClassName.toLower();
    ORV::setTraceArg(sKey.c_str());
    Hash<String, SmartPtr<FontFactory>>& hFactories = getFontFactories();
    // Tested first, so that an unknown class fails with its own name in the message.
    if (!hFactories.hasKey(sKey)) {
        ORV_THROW(ORV::FatalErrorException,
                  String::format("Can't find factory for font class '%s'", sKey.c_str()).c_str());
    }
    return hFactories.get(sKey)->createFont(lArgs);
}

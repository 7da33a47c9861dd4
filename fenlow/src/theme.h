// Theme: the look of the user interface. This part holds the process-wide table of font
// factories that theme font blocks name with their "class" key: the platform registers its
// TrueType factory and the application the bitmap-font factories at start-up, and fonts are then
// made by class name. Class names are case-insensitive (the table is keyed by the lower-cased
// name). Main thread only.
#pragma once

#include "fenlow/font.h"
#include "orv2/hash_impl.h"
#include "orv2/list_impl.h"
#include "orv2/refcount.h"
#include "orv2/str.h"

class Theme : public ORV::RefCountedObject {
public:
    // Enters the factory under the lower-cased class name; a later registration under the same
    // name replaces the earlier one.
    static void registerFontFactory(const ORV::String& sClassName, ORV::SmartPtr<FontFactory> pFactory);
    // A new font from the factory registered under the lower-cased class name, made from the
    // arguments. An unknown class throws FatalErrorException "Can't find factory for font class
    // '<lower-cased name>'"; the factory's own errors pass through.
    static ORV::SmartPtr<Font> createFont(const ORV::String& sClassName, const ORV::List<ORV::String>& lArgs);

private:
    // The table of font factories by lower-cased class name, made at its first use.
    static ORV::Hash<ORV::String, ORV::SmartPtr<FontFactory>>& getFontFactories();
};

// SlideSpec: one panel of a comic-strip cutscene, as the story's cutscene tables and the photo
// album list it: the picture's name, its caption (already the localized text), where on the
// 640 x 480 screen it is drawn (the picture's insertion point goes to x, y) and in which layer,
// and whether it begins a new page. A plain reference-counted record; the slideshow copies the
// list it is given.
#pragma once

#include "orv2/refcount.h"
#include "orv2/str.h"

class SlideSpec : public ORV::RefCountedObject {
public:
    // The six values in this order; null texts are empty.
    SlideSpec(const char* pImage, const char* pText, int nX, int nY, int nZ, bool bNewPage);
    ~SlideSpec() override;

    ORV::String m_sImage; // the picture's resource name
    ORV::String m_sText;  // the caption, localized
    int m_nX;             // screen position of the picture's insertion point
    int m_nY;
    int m_nZ;        // layer: panels of one page overlap by it
    bool m_bNewPage; // in the album it begins a page; in a cutscene the page is cleared before it
};

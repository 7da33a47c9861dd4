/*
 * Derives width and height from the subclass's getSize(int&, int&); each getter asks for both and
 * returns one.
 */
#include "fenlow/core/visualobj.h"

#include "orv2/error.h"

int IVisualObject::getWidth() {
    ORV_TRACE("IVisualObject::getWidth");
    int nW = 0;
    int nH = 0;
    getSize(nW, nH);
    return nW;
}

int IVisualObject::getHeight() {
    ORV_TRACE("IVisualObject::getHeight");
    int nW = 0;
    int nH = 0;
    getSize(nW, nH);
    return nH;
}

// IVisualObject: the interface of everything that can be placed on a screen or in a layout table:
// size, position, z order, visibility and a clip rectangle. Sprite implements it for images; the
// interface toolkit's layout table implements it for groups of objects.
//
// Reference-counted (held through SmartPtr); no fields. Positions and sizes are logical screen
// pixels; a higher z is drawn later, on top. Main thread only.
#pragma once

#include "fenlow/core/point.h"
#include "fenlow/core/rect.h"
#include "orv2/refcount.h"

class IVisualObject : public ORV::RefCountedObject {
public:
    ~IVisualObject() override {}

    virtual Point getSize() = 0;
    virtual void getSize(int& nW, int& nH) = 0;
    virtual void setSize(const Point& size) = 0;
    virtual void setSize(int nW, int nH) = 0;
    // Taken from getSize(int&, int&).
    virtual int getWidth();
    virtual int getHeight();

    virtual Point getPosition() = 0;
    virtual void getPosition(float& fX, float& fY) = 0;
    // Truncated toward zero.
    virtual void getPosition(int& nX, int& nY) = 0;
    virtual void setPosition(const Point& pos) = 0;
    virtual void setPosition(float fX, float fY) = 0;
    virtual void setPosition(int nX, int nY) = 0;

    virtual int getZ() = 0;
    virtual void setZ(int nZ) = 0;

    virtual bool isVisible() = 0;
    virtual void setVisible(bool bVisible) = 0;

    // Nothing outside the screen rectangle is drawn.
    virtual void setClipRect(const Rect& rect) = 0;
    virtual void clearClipRect() = 0;
};

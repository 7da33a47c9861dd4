/*
 * Stores the scale before looking for a video driver, so getScale reports it even when none exists
 * yet.
 */
#include "fenlow/platform/platform.h"

#include "fenlow/platform/videodriver.h"
#include "orv2/error.h"

IPlatform::IPlatform() : m_fScale(1.0f) {}

void IPlatform::setScale(float fScale) {
    ORV_TRACE("IPlatform::setScale");
    m_fScale = fScale;
    IVideoDriver* pVideo = getVideoDriver();
    if (pVideo != nullptr) {
        pVideo->setScale(fScale);
    }
}

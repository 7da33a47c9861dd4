/*
 * Starts the base at scale 1, where logical equals physical size.
 */
#include "fenlow/platform/videodriver.h"

IVideoDriver::IVideoDriver() : m_fScale(1.0f) {}

/*
 * Fills a panel record from plain values, guarding both strings against null pointers.
 */
#include "qox/screens/slidespec.h"

SlideSpec::SlideSpec(const char* pImage, const char* pText, int nX, int nY, int nZ, bool bNewPage)
    : m_sImage(pImage != nullptr ? pImage : ""), m_sText(pText != nullptr ? pText : ""), m_nX(nX), m_nY(nY),
      m_nZ(nZ), m_bNewPage(bNewPage) {}

SlideSpec::~SlideSpec() {}

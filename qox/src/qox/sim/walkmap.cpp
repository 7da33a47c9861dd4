/*
 * Turns walkable rectangles into a grid of cells with precomputed shortest routes, and answers
 * depth, path and step questions on them. Areas are added first; computePaths then replaces them
 * by cells and fills the route table. route and nextCell read that table and find no way before it
 * is filled. getDepth and findArea work on whichever list is current, the areas or the cells.
 */
#include "qox/sim/walkmap.h"

#include "orv2/error.h"
#include "qox/app/helpers.h"

#include <algorithm>
#include <cmath>

void WalkMap::addArea(const Rect& rect, int nDepth) {
    // Order matters where areas overlap, as findArea returns the first match. A depth of -1 would
    // read as not walkable.
    m_lAreas.append(new WalkArea(rect, nDepth));
}

void WalkMap::clear() {
    m_lAreas.clear();
    m_lPrefLines.clear();
    m_aRoutes.clear();
    m_aCells.clear();
    m_aV.clear();
    m_aH.clear();
    m_bComputed = false;
}

int WalkMap::getDepth(int nX, int nY) const {
    ORV::SmartPtr<WalkArea> pArea = findArea(nX, nY);
    return pArea ? pArea->m_nDepth : -1;
}

ORV::SmartPtr<WalkArea> WalkMap::findArea(int nX, int nY) const {
    for (auto* pNode = m_lAreas.getHeadNode(); pNode != nullptr; pNode = pNode->next) {
        if (pNode->value->m_rect.contains(nX, nY)) {
            return pNode->value;
        }
    }
    return nullptr;
}

// Sorted distinct values, then the midpoint between neighbours 20 or more apart (one pass).
static std::vector<int> gridLines(std::vector<int> v) {
    std::sort(v.begin(), v.end());
    v.erase(std::unique(v.begin(), v.end()), v.end());
    std::vector<int> aOut;
    for (size_t i = 0; i < v.size(); ++i) {
        if (i > 0) {
            long long nDiff = static_cast<long long>(v[i]) - v[i - 1];
            ORV_ASSERT(nDiff > 0);
            // Midpoints are not split again: 0, 50, 60 gives 0, 25, 50, 60.
            if (nDiff >= 20) {
                aOut.push_back(static_cast<int>((static_cast<long long>(v[i - 1]) + v[i]) / 2));
            }
        }
        aOut.push_back(v[i]);
    }
    return aOut;
}

void WalkMap::computePaths() {
    std::vector<int> aV, aH;
    for (auto* pNode = m_lAreas.getHeadNode(); pNode != nullptr; pNode = pNode->next) {
        const Rect& r = pNode->value->m_rect;
        aV.push_back(r.left);
        aV.push_back(r.right);
        aH.push_back(r.top);
        aH.push_back(r.bottom);
    }
    m_aV = gridLines(aV);
    m_aH = gridLines(aH);
    // Columns and rows are numbered from 1 and packed as column * 100 + row, so the limit on an
    // axis is 99 lines, or 98 cells.
    if (m_aV.size() + 1 > 100) {
        ORV_THROW(ORV::AssertFailException, "Assertion failed : lVLines.getLength() + 1 <= 100");
    }
    if (m_aH.size() + 1 > 100) {
        ORV_THROW(ORV::AssertFailException, "Assertion failed : lHLines.getLength() + 1 <= 100");
    }

    // Cells, column by column; the grid array addresses them by column x 100 + row.
    std::vector<int> aGrid(100 * 100, -1);
    ORV::List<ORV::SmartPtr<WalkArea>> lCells;
    m_aCells.clear();
    for (size_t n = 0; n + 1 < m_aV.size(); ++n) {
        for (size_t k = 0; k + 1 < m_aH.size(); ++k) {
            Rect cell(m_aV[n], m_aH[k], m_aV[n + 1], m_aH[k + 1]);
            int nCx = static_cast<int>((static_cast<long long>(cell.left) + cell.right) / 2);
            int nCy = static_cast<int>((static_cast<long long>(cell.top) + cell.bottom) / 2);
            int nDepth = getDepth(nCx, nCy);
            if (nDepth == -1) {
                continue;
            }
            WalkArea* pCell = new WalkArea(cell, nDepth);
            pCell->m_nCentreX = nCx;
            pCell->m_nCentreY = nCy;
            pCell->m_nColumn = static_cast<int>(n) + 1;
            pCell->m_nRow = static_cast<int>(k) + 1;
            pCell->m_nIndex = static_cast<int>(m_aCells.size());
            aGrid[pCell->m_nColumn * 100 + pCell->m_nRow] = pCell->m_nIndex;
            lCells.append(pCell);
            m_aCells.push_back(pCell);
        }
    }
    // Replaced only now because the getDepth calls above need the areas as they were. The list and
    // m_aCells share the same objects, so findArea returns a cell whose m_nIndex addresses the
    // route table.
    m_lAreas = lCells;

    const int c = static_cast<int>(m_aCells.size());
    std::vector<int> aDist(static_cast<size_t>(c) * c, kFar);
    // An entry holds the target itself for a direct step, an intermediate cell for a longer way,
    // and -1 for none.
    m_aRoutes.assign(static_cast<size_t>(c) * c, -1);
    for (int a = 0; a < c; ++a) {
        aDist[static_cast<size_t>(a) * c + a] = 0;
        m_aRoutes[static_cast<size_t>(a) * c + a] = a;
    }
    auto link = [&](int a, int b) {
        int d = distance(m_aCells[a]->m_nCentreX, m_aCells[a]->m_nCentreY, m_aCells[b]->m_nCentreX,
                         m_aCells[b]->m_nCentreY);
        aDist[static_cast<size_t>(a) * c + b] = aDist[static_cast<size_t>(b) * c + a] = d;
        m_aRoutes[static_cast<size_t>(a) * c + b] = b;
        m_aRoutes[static_cast<size_t>(b) * c + a] = a;
    };
    for (int a = 0; a < c; ++a) {
        int nCol = m_aCells[a]->m_nColumn, nRow = m_aCells[a]->m_nRow;
        // Looking at the next row and the next column is enough, since link writes both
        // directions. Diagonal neighbours are not linked.
        if (nRow + 1 < 100 && aGrid[nCol * 100 + nRow + 1] != -1) {
            link(a, aGrid[nCol * 100 + nRow + 1]);
        }
        if (nCol + 1 < 100 && aGrid[(nCol + 1) * 100 + nRow] != -1) {
            link(a, aGrid[(nCol + 1) * 100 + nRow]);
        }
    }
    // Floyd-Warshall: k must be the outermost loop, or some shorter ways would be missed. The sums
    // are long long so that two large distances cannot overflow.
    for (int k = 0; k < c; ++k) {
        for (int a = 0; a < c; ++a) {
            long long nAk = aDist[static_cast<size_t>(a) * c + k];
            for (int b = 0; b < c; ++b) {
                long long nSum = nAk + aDist[static_cast<size_t>(k) * c + b];
                if (nSum < aDist[static_cast<size_t>(a) * c + b]) {
                    aDist[static_cast<size_t>(a) * c + b] =
                        static_cast<int>(std::min<long long>(nSum, 0x7fffffff));
                    m_aRoutes[static_cast<size_t>(a) * c + b] = k;
                }
            }
        }
    }
    m_bComputed = true;
}

int WalkMap::getRoute(int nFrom, int nTo) const {
    const int c = static_cast<int>(m_aCells.size());
    if (nFrom < 0 || nTo < 0 || nFrom >= c || nTo >= c) {
        return -1;
    }
    return m_aRoutes[static_cast<size_t>(nFrom) * c + nTo];
}

// For cells 0, 1, 2 in a row the entry from 0 to 2 is 1, and the entry from 0 to 1 is 1 itself, so
// 1 is returned.
int WalkMap::nextCell(int nFrom, int nTo) const {
    int r = nTo;
    // Each step moves r to an intermediate cell of a strictly shorter sub-route, so the walk
    // back ends within the cell count.
    for (size_t nGuard = 0; nGuard <= m_aCells.size(); ++nGuard) {
        int nEntry = getRoute(nFrom, r);
        if (nEntry == -1) {
            return -1;
        }
        if (nEntry == r) {
            return r;
        }
        r = nEntry;
    }
    return -1;
}

std::vector<int> WalkMap::unreachableCells(int nFrom) const {
    std::vector<int> aOut;
    for (int b = 0; b < static_cast<int>(m_aCells.size()); ++b) {
        if (getRoute(nFrom, b) == -1) {
            aOut.push_back(b);
        }
    }
    return aOut;
}

bool WalkMap::isConnected() const {
    // Links run both ways, so testing from one start cell covers the pairs. A map without cells
    // counts as connected.
    return unreachableCells().empty();
}

// Gives the centres of the cells passed and then the exact target, without the start. With cells
// in a row centred at x 10, 30 and 45, going from x 5 to 48 gives 30 and 48; inside one cell the
// target stands alone. The result is empty when an end is not walkable or no route exists.
std::vector<Point> WalkMap::route(int nX0, int nY0, int nX1, int nY1) const {
    std::vector<Point> aOut;
    ORV::SmartPtr<WalkArea> pFrom = findArea(nX0, nY0), pTo = findArea(nX1, nY1);
    if (!pFrom || !pTo) {
        return aOut;
    }
    int nCur = pFrom->m_nIndex;
    for (size_t nGuard = 0; nGuard <= m_aCells.size(); ++nGuard) {
        int r = nextCell(nCur, pTo->m_nIndex);
        if (r == -1) {
            aOut.clear();
            return aOut;
        }
        if (r == pTo->m_nIndex) {
            aOut.push_back(Point(static_cast<float>(nX1), static_cast<float>(nY1)));
            return aOut;
        }
        aOut.push_back(
            Point(static_cast<float>(m_aCells[r]->m_nCentreX), static_cast<float>(m_aCells[r]->m_nCentreY)));
        nCur = r;
    }
    aOut.clear();
    return aOut;
}

void WalkMap::clampStep(float fX, float fY, float& fDx, float& fDy) const {
    auto getWalkAreaDepth = [this](int nX, int nY) { return getDepth(nX, nY); };
    if (getWalkAreaDepth(static_cast<int>(fX + fDx), static_cast<int>(fY + fDy)) != -1) {
        return;
    }
    // clang-format off
    ORV_ASSERT(getWalkAreaDepth((int)fX, (int)fY) != -1);
    // clang-format on
    float fLower = 0.0f, fUpper = 1.0f;
    // fLower stays walkable and fUpper blocked while the gap halves from 1 to 0.0625. From x 0, a
    // step of 16 that is blocked from 10 on tries 8, 12, 10 and 9, and becomes 9. Both axes are
    // scaled alike, so the direction is kept.
    do {
        float fMiddle = (fLower + fUpper) * 0.5f;
        if (getWalkAreaDepth(static_cast<int>(fX + fDx * fMiddle), static_cast<int>(fY + fDy * fMiddle)) ==
            -1) {
            fUpper = fMiddle;
        } else {
            fLower = fMiddle;
        }
    } while (std::fabs(fUpper - fLower) > 0.1f);
    // clang-format off
    ORV_ASSERT(getWalkAreaDepth((int)(fX + fDx*fLower), (int)(fY + fDy*fLower)) != -1);
    // clang-format on
    fDx *= fLower;
    fDy *= fLower;
}

void WalkMap::applyPreferredLines(int& nX, int& nY, int nNoHeading, int nHeading) const {
    if (nHeading == nNoHeading || nHeading < kNorth || nHeading > kWest) {
        return;
    }
    for (auto* pNode = m_lPrefLines.getHeadNode(); pNode != nullptr; pNode = pNode->next) {
        const PrefLine& line = *pNode->value;
        // The first line that allows the heading and contains the point wins. It changes one
        // coordinate: x for a vertical line, y otherwise.
        if (line.m_abHeadings[nHeading] && line.m_rect.contains(nX, nY)) {
            (line.m_bVertical ? nX : nY) = line.m_nCoord;
            return;
        }
    }
}

/*
 * Chooses the next customer type by weighted random draw, starts loading its animation, and seats
 * a customer once the wait is over, the animation is there and a free spot is drawn. setSpots and
 * loadCharacters supply the places and types that update works on frame by frame. update passes
 * the picked index to spawn, which marks spot, type and tags as taken; release undoes those marks.
 * The list and the hash hold the same CharacterInfo objects, so a mark set through one is seen
 * through the other.
 */
#include "qox/sim/spawnmanager.h"

#include "fenlow/app/gameapp.h"
#include "orv2/error.h"
#include "orv2/resource.h"
#include "qox/app/helpers.h"
#include "qox/sim/actionspot.h"
#include "qox/sim/character.h"
#include "qox/sim/playmode.h"

#include <algorithm>

// The wait is drawn between this base and four times it: 5 to 20 seconds at difficulty 0, 0.6 to
// 2.4 at difficulty 3.
const float SpawnManager::s_afIntervalBase[4] = {5.0f, 2.5f, 1.2f, 0.6f};

SpawnManager::SpawnManager(PlayMode* pMode) : m_pPlayMode(pMode), m_hInfoByName(97), m_hTagsPresent(97) {}

SpawnManager::~SpawnManager() {}

void SpawnManager::setSpots(const int* pSpotX, int nCount, int nRowY, int nDepth) {
    m_pSpotX = pSpotX;
    m_nSpots = nCount;
    m_nRowY = nRowY;
    m_nDepth = nDepth;
}

void SpawnManager::loadCharacters(const char* pScene) {
    ORV_TRACE("SpawnManager::loadCharacters");
    GameApp* pApp = m_pPlayMode->getApp();
    // Summed over the scene's tables together, not table by table: weights 3 and 1 from two tables
    // become 0.75 and 0.25.
    float fTotal = 0.0f;
    for (int i = 0; i < 20; ++i) {
        ORV::String sName = ORV::String::format("chars_%s_%d", pScene, i);
        if (!pApp->hasResource(sName.c_str())) {
            continue;
        }
        ORV::setTraceArg(sName.c_str());
        ORV::String sText = pApp->getResource(sName.c_str())->toString();
        parseTable(sText.c_str(), [&](const ORV::List<ORV::String>& lTokens) {
            ORV::SmartPtr<CharacterInfo> pInfo(new CharacterInfo());
            pInfo->m_sName = lTokens.get(0);
            pInfo->m_fWeight = ORV::toFloat(lTokens.get(1).c_str());
            for (int t = 2; t < lTokens.getLength(); ++t) {
                pInfo->m_lTags.append(lTokens.get(t));
            }
            fTotal += pInfo->m_fWeight;
            m_hInfoByName.set(pInfo->m_sName, pInfo);
        });
    }
    // The order the hash returns becomes the pick order. m_nPending and spawn's index count along
    // it, so it must not change while a type is pending.
    m_lInfos = m_hInfoByName.getValues();
    for (auto* pNode = m_lInfos.getHeadNode(); pNode != nullptr; pNode = pNode->next) {
        // A table whose weights add up to nothing leaves them as they are (never picked but
        // by running past the end).
        if (fTotal > 0.0f) {
            pNode->value->m_fWeight /= fTotal;
        }
    }
}

// A number from 0 to 0.9999 is reduced by one weight after another until it reaches 0 or less.
// With weights 0.5, 0.3 and 0.2 a draw of 0.6 falls to 0.1, then to -0.2, so index 1 is taken.
// Tags are left to update.
int SpawnManager::pickType() {
    if (m_lInfos.isEmpty()) {
        return -1;
    }
    for (int nDraws = 0; nDraws < 11; ++nDraws) {
        float r = static_cast<float>(gameRand() % 10000) / 10000.0f;
        // The last type is the default because rounding can leave r just above 0 at the end of the
        // list.
        int nIndex = 0, nTaken = m_lInfos.getLength() - 1;
        for (auto* pNode = m_lInfos.getHeadNode(); pNode != nullptr; pNode = pNode->next, ++nIndex) {
            r -= pNode->value->m_fWeight;
            if (r <= 0.0f) {
                nTaken = nIndex;
                break;
            }
        }
        if (!m_lInfos.get(nTaken)->m_bInUse) {
            return nTaken;
        }
    }
    return -1;
}

bool SpawnManager::isTagFree(const CharacterInfo& info) {
    for (auto* pNode = info.m_lTags.getHeadNode(); pNode != nullptr; pNode = pNode->next) {
        if (m_hTagsPresent.hasKey(pNode->value)) {
            return false;
        }
    }
    return true;
}

void SpawnManager::update(float fDt) {
    GameApp* pApp = m_pPlayMode->getApp();
    if (m_sPending.length() == 0) {
        // Each pick whose tags are present is repeated; when no type that a draw can reach could
        // pass (a weight of 0 is never drawn), the frame ends here instead of picking for ever,
        // and the picks of one frame are bounded whatever the weights.
        float fTotal = 0.0f;
        for (auto* pNode = m_lInfos.getHeadNode(); pNode != nullptr; pNode = pNode->next) {
            fTotal += pNode->value->m_fWeight;
        }
        bool bAnyFree = false;
        for (auto* pNode = m_lInfos.getHeadNode(); pNode != nullptr && !bAnyFree; pNode = pNode->next) {
            // With no weight at all every draw runs past the end of the list to the last type.
            bool bDrawable = pNode->value->m_fWeight > 0.0f || (fTotal <= 0.0f && pNode->next == nullptr);
            bAnyFree = bDrawable && !pNode->value->m_bInUse && isTagFree(*pNode->value);
        }
        if (!bAnyFree) {
            // Leaving here skips the countdown below, so m_fTimer stands still while no type can
            // be chosen.
            return;
        }
        int nIndex = -1;
        for (int nPick = 0; nPick < kMaxPicksPerUpdate && nIndex == -1; ++nPick) {
            nIndex = pickType();
            if (nIndex == -1) {
                return;
            }
            if (!isTagFree(*m_lInfos.get(nIndex))) {
                nIndex = -1;
            }
        }
        if (nIndex == -1) {
            return;
        }
        m_nPending = nIndex;
        m_sPending = m_lInfos.get(nIndex)->m_sName;
        pApp->preloadAnimation(ORV::String::format("ch_%s.anim", m_sPending.c_str()).c_str());
    } else {
        pApp->updatePreloading();
    }
    m_fTimer -= fDt;
    if (m_fTimer >= 0.0f) {
        return;
    }
    // The timer stays below 0 while the animation is missing, so seating is tried again next frame
    // without a new wait.
    if (!pApp->hasAnimation(ORV::String::format("ch_%s.anim", m_sPending.c_str()).c_str())) {
        return;
    }
    PlayState* pState = m_pPlayMode->getPlayState();
    int nSpot = -1;
    // The fifth draw may still hit a taken spot, hence the second test below. With no spots the
    // loop is skipped, which avoids a modulo by 0.
    for (int i = 0; i < 5 && m_nSpots > 0; ++i) {
        nSpot = gameRand() % m_nSpots;
        if (!pState->m_lCharacters.get(nSpot)) {
            break;
        }
    }
    if (nSpot >= 0 && !pState->m_lCharacters.get(nSpot)) {
        spawn(m_nPending, nSpot);
        m_sPending = "";
    }
    // A new wait starts whether or not a spot was found; without one the pending type is kept for
    // the next try. The clamp keeps the index inside the table.
    int nDifficulty = std::min(3, std::max(0, pState->m_nDifficulty));
    float t = s_afIntervalBase[nDifficulty];
    m_fTimer = static_cast<float>(gameRandom().nextFloat(t, 4.0f * t));
}

// Checks nothing itself: the caller passes a free spot, a valid index and a type whose tags are
// absent, after setSpots has supplied m_pSpotX.
ORV::SmartPtr<Character> SpawnManager::spawn(int nInfoIndex, int nSpot) {
    ORV_TRACE("SpawnManager::spawn");
    PlayState* pState = m_pPlayMode->getPlayState();
    CharacterInfo& info = *m_lInfos.get(nInfoIndex);
    ORV::SmartPtr<Character> pChar(
        new Character(m_pPlayMode, info.m_sName.c_str(), nSpot, m_pSpotX[nSpot], m_nRowY, m_nDepth));
    pState->m_lCharacters.set(nSpot, pChar);
    pState->m_lCharSpots.get(nSpot)->seatCharacter(pChar);
    info.m_bInUse = true;
    for (auto* pNode = info.m_lTags.getHeadNode(); pNode != nullptr; pNode = pNode->next) {
        // The hash serves as a set and keeps no count, so one release clears a tag. This relies on
        // no two customers present sharing it.
        m_hTagsPresent.set(pNode->value, 1);
    }
    return pChar;
}

int SpawnManager::findTypeIndex(const char* pName) {
    int i = 0;
    for (auto* pNode = m_lInfos.getHeadNode(); pNode != nullptr; pNode = pNode->next, ++i) {
        if (pNode->value->m_sName == pName) {
            return i;
        }
    }
    return -1;
}

void SpawnManager::release(ORV::SmartPtr<Character> pChar) {
    PlayState* pState = m_pPlayMode->getPlayState();
    int nSpot = pState->m_lCharacters.indexOf(pChar);
    if (nSpot < 0) {
        return;
    }
    pState->m_lCharacters.set(nSpot, ORV::SmartPtr<Character>());
    pState->m_lCharSpots.get(nSpot)->releaseCharacter(pChar);
    // A customer whose name is in no table has a spot to free but no type or tags.
    if (!m_hInfoByName.hasKey(pChar->getName())) {
        return;
    }
    CharacterInfo& info = *m_hInfoByName.get(pChar->getName());
    info.m_bInUse = false;
    for (auto* pNode = info.m_lTags.getHeadNode(); pNode != nullptr; pNode = pNode->next) {
        m_hTagsPresent.remove(pNode->value);
    }
}

int SpawnManager::countCustomers() {
    int n = 0;
    PlayState* pState = m_pPlayMode->getPlayState();
    for (auto* pNode = pState->m_lCharacters.getHeadNode(); pNode != nullptr; pNode = pNode->next) {
        n += pNode->value ? 1 : 0;
    }
    return n;
}

// SpawnManager: decides which customers come into the bar and when. At the start of a day it
// reads the workplace's customer tables ("chars_<scene>_<0..19>": one type a line, "name weight
// [tag ...]", "#" starts a comment); while the day runs it picks the next type at random by
// weight (never a type already in the bar, nor one sharing a tag with a customer in the bar),
// preloads its animation, and when a random interval has passed seats a customer of that type
// at a random free customer spot. The play screen hands back customers who have gone.
//
// When no free type can be picked (every type in use, or every free type shares a tag with a
// customer in the bar or has a weight of 0, which no draw reaches) nothing is pending for that
// frame; the pick is tried again next frame. One frame makes at most kMaxPicksPerUpdate picks.
// Its random draws come from the game's one seeded source.
#pragma once

#include "orv2/hash_impl.h"
#include "orv2/list_impl.h"
#include "orv2/refcount.h"
#include "orv2/str.h"

class PlayMode;
class Character;

// One customer type.
class CharacterInfo : public ORV::RefCountedObject {
public:
    ORV::String m_sName;            // the type; its animation is "ch_<name>.anim"
    float m_fWeight = 0.0f;         // relative weight, normalised to a sum of 1 after loading
    bool m_bInUse = false;          // a customer of this type is in the bar
    ORV::List<ORV::String> m_lTags; // no two customers sharing a tag are in the bar together
};

class SpawnManager : public ORV::RefCountedObject {
public:
    // Spawn interval base by difficulty, seconds (also the customers' patience factor).
    static const float s_afIntervalBase[4];
    // Most picks one update makes before it leaves the choice to the next frame.
    static const int kMaxPicksPerUpdate = 100;

    explicit SpawnManager(PlayMode* pMode);
    ~SpawnManager() override;

    // Reads one table's text: for each type line (comment cut, trimmed, blank lines skipped,
    // tokens split at blanks and tabs) fnLine gets the tokens. A line with fewer than two tokens
    // throws FatalErrorException "List index out of range : 1 (have 1)".
    template <class F>
    static void parseTable(const char* pText, F fnLine);

    // The x of each spot (not owned; it must outlive the spawner), their count, the row's y
    // and z.
    void setSpots(const int* pSpotX, int nCount, int nRowY, int nDepth);
    // The first customer comes 3 seconds after this.
    void resetTimer() { m_fTimer = 3.0f; }
    // Reads the tables of the scene; weights normalised.
    void loadCharacters(const char* pScene);
    void update(float fDt);
    // Seats a customer of the type at the spot now.
    ORV::SmartPtr<Character> spawn(int nInfoIndex, int nSpot);
    // The index of the named type; -1 for none.
    int findTypeIndex(const char* pName);
    // A customer has gone: its spot is freed (mug and payment left there), its type and tags too.
    void release(ORV::SmartPtr<Character> pChar);
    // The reference count's release stays reachable beside the customers'.
    using ORV::RefCountedObject::release;
    int countCustomers();
    // A type by weight, not in use; -1 after eleven draws that hit types in use, or with no
    // types.
    int pickType();

    const ORV::List<ORV::SmartPtr<CharacterInfo>>& getInfos() const { return m_lInfos; }
    const ORV::String& getPending() const { return m_sPending; }
    float getTimer() const { return m_fTimer; }
    bool isTagPresent(const char* pTag) { return m_hTagsPresent.hasKey(ORV::String(pTag)); }

private:
    // No tag of the type is present.
    bool isTagFree(const CharacterInfo& info);

    PlayMode* m_pPlayMode;                                              // not owned
    ORV::Hash<ORV::String, ORV::SmartPtr<CharacterInfo>> m_hInfoByName; // types by name
    ORV::List<ORV::SmartPtr<CharacterInfo>> m_lInfos;                   // the types in pick order
    ORV::Hash<ORV::String, int> m_hTagsPresent;                         // tags of the customers in the bar
    float m_fTimer = 0.0f;         // seconds until the next may be seated
    ORV::String m_sPending;        // the type picked next; "" none
    int m_nPending = -1;           // its index in m_lInfos
    const int* m_pSpotX = nullptr; // x of each spot; not owned
    int m_nSpots = 0;              // number of spots
    int m_nRowY = 0, m_nDepth = 0; // where customers are placed
};

template <class F>
void SpawnManager::parseTable(const char* pText, F fnLine) {
    ORV::String sText(pText != nullptr ? pText : "");
    ORV::List<ORV::String> lLines = sText.split("\n");
    for (auto* pNode = lLines.getHeadNode(); pNode != nullptr; pNode = pNode->next) {
        ORV::String sLine = pNode->value;
        int nHash = sLine.findChar('#');
        if (nHash >= 0) {
            sLine = sLine.left(nHash);
        }
        ORV::List<ORV::String> lTokens = sLine.split(" \t\r");
        if (lTokens.isEmpty()) {
            continue;
        }
        // Fewer than two tokens fails as the list's own bounds check.
        lTokens.get(1);
        fnLine(lTokens);
    }
}

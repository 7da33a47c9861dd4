// GameMode's sprite layers: z order across layers and within a layer, re-sorting, membership
// handles, removal with and without hooks, sprites that outlive their mode, hit search among
// sprites, and the tooltip records that sprites keep over their screen rectangles.
#include "fenlow/app/gamemode.h"
#include "fenlow/graphics/spritecontroller.h"
#include "support/mem_image.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using ORV::List;
using ORV::SmartPtr;
using qoxtest::MemImage;

namespace {

// A sprite that counts its membership hooks.
class HookSprite : public Sprite {
public:
    HookSprite(int nZ) : Sprite(0, 0, nZ), m_nAdded(0), m_nRemoved(0) {}
    void onAddedToMode() override { ++m_nAdded; }
    void onRemovedFromMode() override {
        // The base hook still runs after the count, so a HookSprite leaves a mode with the same
        // handling as a plain Sprite.
        ++m_nRemoved;
        Sprite::onRemovedFromMode();
    }
    int m_nAdded;   // onAddedToMode calls
    int m_nRemoved; // onRemovedFromMode calls
};

// The z values of every layer, and the sprites of each layer front first, as the renderer walks
// them.
std::vector<std::vector<Sprite*>> layersOf(SpriteLayerList& lLayers) {
    std::vector<std::vector<Sprite*>> layers;
    for (ORV::ListNode<SpriteLayer*>* pLayer = lLayers.getHeadNode(); pLayer != nullptr;
         pLayer = pLayer->next) {
        std::vector<Sprite*> sprites;
        for (ORV::ListNode<SmartPtr<Sprite>>* pNode = pLayer->value->getHeadNode(); pNode != nullptr;
             pNode = pNode->next) {
            // Each handle is stored as a raw pointer, so the snapshot adds no references and
            // compares sprites by identity. It is good only while the mode or the test still holds
            // them.
            sprites.push_back(pNode->value);
        }
        layers.push_back(sprites);
    }
    return layers;
}

// Copies the list in its own order into a vector, so one EXPECT_EQ can check both membership and
// order. The pointers own nothing.
std::vector<Sprite*> flat(const List<SmartPtr<Sprite>>& lSprites) {
    std::vector<Sprite*> sprites;
    for (int i = 0; i < lSprites.getLength(); ++i) {
        sprites.push_back(lSprites.get(i));
    }
    return sprites;
}

SmartPtr<Image> opaqueImage(int nW, int nH) {
    return new MemImage(nW, nH, false, Color(10, 20, 30, 255));
}

TEST(GameModeTest, StartsActiveVisibleAndNew) {
    GameMode mode;
    EXPECT_EQ(GameMode::kActive | GameMode::kVisible, mode.getFlags());
    EXPECT_TRUE(mode.isActive());
    EXPECT_TRUE(mode.isVisible());
    EXPECT_EQ(GameMode::kStateNew, mode.getState());
    // Flags are added and removed bit by bit: starting from active and visible, adding two and
    // taking away kActive must leave exactly the other three.
    mode.addFlags(GameMode::kDrawBelow | GameMode::kInputBelow);
    mode.removeFlags(GameMode::kActive);
    EXPECT_EQ(GameMode::kVisible | GameMode::kDrawBelow | GameMode::kInputBelow, mode.getFlags());
    EXPECT_FALSE(mode.isActive());
    EXPECT_EQ(0, mode.callback(1, 2));
}

TEST(GameModeTest, LayersAscendInZAndTheLatestOfAZComesFirst) {
    GameMode mode;
    SmartPtr<Sprite> a = mode.addSprite(new Sprite(0, 0, 5));
    SmartPtr<Sprite> b = mode.addSprite(new Sprite(0, 0, 1));
    SmartPtr<Sprite> c = mode.addSprite(new Sprite(0, 0, 5));
    SmartPtr<Sprite> d = mode.addSprite(new Sprite(0, 0, -3));
    SmartPtr<Sprite> e = mode.addSprite(new Sprite(0, 0, 3));
    using Layers = std::vector<std::vector<Sprite*>>;
    // Five sprites make four layers, at z -3, 1, 3 and 5. Both a and c have z 5, and c, added
    // later, stands before a.
    EXPECT_EQ((Layers{{d}, {b}, {e}, {c, a}}), layersOf(mode.getSpriteLayers()));
    // The flat list is the layers joined in ascending z, so it keeps the same order inside a
    // layer.
    EXPECT_EQ((std::vector<Sprite*>{d, b, e, c, a}), flat(mode.getAllSprites()));
    EXPECT_TRUE(mode.isSpriteAdded(a));
    EXPECT_EQ(&mode, a->getMode());
}

TEST(GameModeTest, ChangingZMovesToTheFrontOfTheNewLayerAndDropsAnEmptyOne) {
    GameMode mode;
    SmartPtr<Sprite> a = mode.addSprite(new Sprite(0, 0, 1));
    SmartPtr<Sprite> b = mode.addSprite(new Sprite(0, 0, 2));
    SmartPtr<Sprite> c = mode.addSprite(new Sprite(0, 0, 2));
    using Layers = std::vector<std::vector<Sprite*>>;
    // Layer 2 holds {c, b} at this point, because c came later. The sprite a enters in front of
    // both, and layer 1, which held only a, has to disappear rather than stay behind empty.
    a->setZ(2);
    EXPECT_EQ((Layers{{a, c, b}}), layersOf(mode.getSpriteLayers()));
    b->setZ(2); // unchanged: no re-sort
    EXPECT_EQ((Layers{{a, c, b}}), layersOf(mode.getSpriteLayers()));
    // Moving b up and c down leaves a alone at z 2. New layers are created at both ends, and the
    // list still ascends as -1, 2, 7.
    b->setZ(7);
    c->setZ(-1);
    EXPECT_EQ((Layers{{c}, {a}, {b}}), layersOf(mode.getSpriteLayers()));
    // A sprite outside any mode just stores its z.
    SmartPtr<Sprite> loose = new Sprite(0, 0, 0);
    loose->setZ(9);
    EXPECT_EQ(9, loose->getZ());
}

TEST(GameModeTest, ControlledSetIsNotResortedByZ) {
    GameMode mode;
    SmartPtr<Sprite> a = mode.addSprite(new Sprite(0, 0, 1));
    SmartPtr<Sprite> b = mode.addSprite(new Sprite(0, 0, 2));
    a->addController(new SpriteController());
    b->addController(new SpriteController());
    // With a at z 3 the sprite layers turn round to b, a, while the controlled set keeps the order
    // a, b. Code that walks the controlled sprites therefore can't rely on their current z order.
    a->setZ(3);
    EXPECT_EQ((std::vector<Sprite*>{a, b}), flat(mode.getControlledSprites()));
    EXPECT_EQ((std::vector<Sprite*>{b, a}), flat(mode.getAllSprites()));
    mode.removeControlledSprite(a);
    EXPECT_FALSE(a->isControlled());
    EXPECT_EQ((std::vector<Sprite*>{b}), flat(mode.getControlledSprites()));
}

TEST(GameModeTest, RemoveSpriteUnlinksEverywhereAndCallsTheHook) {
    GameMode mode;
    SmartPtr<HookSprite> pSprite = new HookSprite(4);
    mode.addSprite(pSprite);
    EXPECT_EQ(1, pSprite->m_nAdded);
    pSprite->addController(new SpriteController());
    EXPECT_EQ(3, pSprite->getRefCount()); // ours, the sprite layer's and the controlled set's
    mode.removeSprite(pSprite);
    EXPECT_EQ(1, pSprite->m_nRemoved);
    EXPECT_EQ(nullptr, pSprite->getMode());
    EXPECT_FALSE(mode.isSpriteAdded(pSprite));
    // isControlled tells whether the sprite is linked in a mode's controlled set, not whether it
    // has controllers: it is false here although one controller is still attached.
    EXPECT_FALSE(pSprite->isControlled());
    // The sprite was alone in its layer in both lists, so the layers themselves have to go as
    // well.
    EXPECT_EQ(0, mode.getSpriteLayers().getLength());
    EXPECT_EQ(0, mode.getControlledLayers().getLength());
    // The mode has given back both of its references, and only the test's handle keeps the sprite
    // alive.
    EXPECT_EQ(1, pSprite->getRefCount());
    EXPECT_EQ(1, pSprite->getControllerCount()); // controllers stay with the sprite

    // Null, a sprite of no mode and a sprite of another mode are ignored.
    mode.removeSprite(nullptr);
    mode.removeSprite(pSprite);
    GameMode other;
    other.addSprite(pSprite);
    // The sprite now belongs to the other mode, so this call must not unlink it or run the hook.
    // The removal count stays at the 1 left by the first removal.
    mode.removeSprite(pSprite);
    EXPECT_EQ(&other, pSprite->getMode());
    EXPECT_EQ(1, pSprite->m_nRemoved);
}

TEST(GameModeTest, AddingTwiceKeepsOneLinkAndAddingElsewhereMovesTheSprite) {
    GameMode first;
    GameMode second;
    SmartPtr<HookSprite> pSprite = new HookSprite(0);
    first.addSprite(pSprite);
    // A second add to the same mode makes no new link and does not run the hook again, so the
    // added count stays 1.
    first.addSprite(pSprite);
    EXPECT_EQ(1, first.getAllSprites().getLength());
    EXPECT_EQ(1, pSprite->m_nAdded);

    pSprite->addController(new SpriteController());
    // The controller put the sprite into the first mode's controlled set as well. Adding it
    // elsewhere has to undo both links there, run the removal hook once, and make both links in
    // the second mode without another addController call.
    second.addSprite(pSprite);
    EXPECT_EQ(1, pSprite->m_nRemoved);
    EXPECT_EQ(0, first.getAllSprites().getLength());
    EXPECT_EQ(0, first.getControlledSprites().getLength());
    EXPECT_EQ(1, second.getAllSprites().getLength());
    EXPECT_EQ(1, second.getControlledSprites().getLength());
    EXPECT_EQ(&second, pSprite->getMode());
    EXPECT_EQ(nullptr, second.addSprite(nullptr).get());
}

TEST(GameModeTest, RemoveAllSpritesCallsNoHookAndLeavesNoPointerIntoTheMode) {
    // Declared outside the block so that it outlives the mode, which is destroyed at the closing
    // brace.
    SmartPtr<HookSprite> pKept = new HookSprite(2);
    {
        GameMode mode;
        mode.addSprite(pKept);
        pKept->addController(new SpriteController());
        pKept->setTooltip("kept");
        mode.addSprite(new Sprite(0, 0, 1));
        // This path skips onRemovedFromMode, so the mode pointer and the controlled link have to
        // be cleared without the hook's help. Cleanup that lives only in an override of that hook
        // will not happen here.
        mode.removeAllSprites();
        EXPECT_EQ(0, pKept->m_nRemoved);
        EXPECT_EQ(nullptr, pKept->getMode());
        EXPECT_FALSE(pKept->isControlled());
        EXPECT_EQ(0, mode.getSpriteLayers().getLength());
        EXPECT_EQ(0, mode.getControlledLayers().getLength());
        // The sprite joins again with a fresh tooltip, so that the mode's destruction, too, has a
        // member and a tooltip record to detach.
        mode.addSprite(pKept);
        pKept->setTooltip("again");
    }
    // The mode is gone: the sprite forgot it and its tooltip, so these touch nothing of it.
    EXPECT_EQ(nullptr, pKept->getMode());
    EXPECT_EQ(nullptr, pKept->getTooltip());
    // Inside a mode these calls reach further than the sprite: a new z re-sorts the layers,
    // visibility and position update the tooltip record, and a controller links the sprite into
    // the controlled set. A stale mode or record pointer would be followed here.
    pKept->setZ(8);
    pKept->setVisible(false);
    pKept->setPosition(3, 4);
    pKept->addController(new SpriteController());
    // One reference is left, the test's own, so the destroyed mode released its share.
    EXPECT_EQ(1, pKept->getRefCount());
}

TEST(GameModeTest, RemoveSpritesTakesAList) {
    GameMode mode;
    SmartPtr<Sprite> a = mode.addSprite(new Sprite(0, 0, 1));
    SmartPtr<Sprite> b = mode.addSprite(new Sprite(0, 0, 2));
    SmartPtr<Sprite> c = mode.addSprite(new Sprite(0, 0, 3));
    List<SmartPtr<Sprite>> lGone;
    lGone.append(a);
    lGone.append(c);
    mode.removeSprites(lGone);
    EXPECT_EQ((std::vector<Sprite*>{b}), flat(mode.getAllSprites()));
    // The mode's own list, passed in, is safe to walk while it shrinks.
    mode.removeSprites(mode.getAllSprites());
    EXPECT_EQ(0, mode.getAllSprites().getLength());
}

TEST(GameModeTest, GetSpriteAtPicksTheHighestZAndTheFirstOnTies) {
    GameMode mode;
    // Three 10 x 10 squares: a at (0, 0) z 1, b at (5, 5) z 2, c at (5, 5) z 2.
    SmartPtr<Sprite> a = mode.addSprite(new Sprite(opaqueImage(10, 10), 0, 0, 1));
    SmartPtr<Sprite> b = mode.addSprite(new Sprite(opaqueImage(10, 10), 5, 5, 2));
    SmartPtr<Sprite> c = mode.addSprite(new Sprite(opaqueImage(10, 10), 5, 5, 2));
    List<SmartPtr<Sprite>> lAll;
    lAll.append(a);
    lAll.append(b);
    lAll.append(c);
    // Both b and c cover the point at z 2, and b wins because it comes first in the list passed
    // in. The mode's own layer has c in front, so the order of the argument decides, not the order
    // of the layer.
    EXPECT_EQ(b.get(), mode.getSpriteAt(Point(7, 7), lAll, false, 0).get());
    // x 4.9 is just left of b and c, which begin at 5, so only a covers the point.
    EXPECT_EQ(a.get(), mode.getSpriteAt(Point(4.9f, 9), lAll, false, 0).get());
    // The squares at 5 reach up to but not including 15, so 14.9 is still inside on both axes.
    EXPECT_EQ(b.get(), mode.getSpriteAt(Point(14.9f, 14.9f), lAll, false, 0).get());
    EXPECT_EQ(nullptr, mode.getSpriteAt(Point(15, 7), lAll, false, 0).get()); // right edge excluded
    // Coordinates are compared with their fraction: cutting -0.5 down to 0 would wrongly hit a.
    EXPECT_EQ(nullptr, mode.getSpriteAt(Point(-0.5f, 3), lAll, false, 0).get());

    // With the pixel test, a transparent pixel of the top sprite lets the one below be found.
    SmartPtr<Image> pHoled = new MemImage(10, 10, true, Color(1, 2, 3, 255));
    // The sprite will stand at (5, 5), so image pixel (2, 2) lies under screen point (7, 7).
    static_cast<MemImage*>(pHoled.get())->getSurface()->at(2, 2) = Color(0, 0, 0, 0);
    SmartPtr<Sprite> top = mode.addSprite(new Sprite(pHoled, 5, 5, 9));
    // Joining the mode is not enough, as the search looks at the sprites of the list it is given.
    lAll.append(top);
    EXPECT_EQ(top.get(), mode.getSpriteAt(Point(7, 7), lAll, false, 0).get());
    EXPECT_EQ(b.get(), mode.getSpriteAt(Point(7, 7), lAll, true, 0).get());
    // Screen point (8, 7) is image pixel (3, 2), which is opaque, so the top sprite is found
    // again.
    EXPECT_EQ(top.get(), mode.getSpriteAt(Point(8, 7), lAll, true, 0).get());
}

TEST(GameModeTest, TooltipRecordsFollowTheirSprites) {
    GameMode mode;
    SmartPtr<Sprite> pSprite = mode.addSprite(new Sprite(opaqueImage(20, 10), 100, 50, 3));
    pSprite->setTooltip("Beer");
    // The pointer stays good through the moves, hiding and text change below because they update
    // one record in place. It must not be used after removeTooltip.
    Tooltip* pTip = pSprite->getTooltip();
    ASSERT_NE(nullptr, pTip);
    // The rectangle is left, top, right, bottom: 100 + 20 = 120 and 50 + 10 = 60.
    EXPECT_EQ(Rect(100, 50, 120, 60), pTip->rect);
    EXPECT_TRUE(pTip->bEnabled);
    EXPECT_STREQ("Beer", pTip->sText.c_str());
    // Its text sprite is the mode's topmost sprite and stays hidden.
    EXPECT_EQ(GameMode::kTooltipZ, pTip->pSprite->getZ());
    EXPECT_FALSE(pTip->pSprite->isVisible());
    EXPECT_EQ(pTip->pSprite.get(), mode.getAllSprites().getLast().get());

    pSprite->setPosition(Point(10.5f, 20.0f));
    // x 10.5 becomes 10 in the record, and the right edge follows from that as 10 + 20 = 30.
    EXPECT_EQ(Rect(10, 20, 30, 30), pTip->rect);
    pSprite->setVisible(false);
    // Hiding the sprite switches its record off but keeps it, so showing the sprite again needs no
    // new text.
    EXPECT_FALSE(pTip->bEnabled);
    pSprite->setVisible(true);
    EXPECT_TRUE(pTip->bEnabled);
    pSprite->setTooltip("Coffee"); // same record, new text
    EXPECT_EQ(pTip, pSprite->getTooltip());
    EXPECT_STREQ("Coffee", pTip->sText.c_str());
    EXPECT_EQ(1, mode.getTooltips().getLength());

    pSprite->removeTooltip();
    EXPECT_EQ(nullptr, pSprite->getTooltip());
    EXPECT_EQ(0, mode.getTooltips().getLength());
    EXPECT_EQ(1, mode.getAllSprites().getLength()); // the text sprite went with the record
}

TEST(GameModeTest, TooltipSetBeforeTheModeIsCreatedOnJoining) {
    GameMode mode;
    SmartPtr<Sprite> pSprite = new Sprite(opaqueImage(4, 4), 1, 2, 0);
    pSprite->setTooltip("Later");
    // Without a mode there is no record to return; the sprite holds on to the text until it joins
    // one.
    EXPECT_EQ(nullptr, pSprite->getTooltip());
    mode.addSprite(pSprite);
    ASSERT_NE(nullptr, pSprite->getTooltip());
    EXPECT_STREQ("Later", pSprite->getTooltip()->sText.c_str());
    EXPECT_EQ(Rect(1, 2, 5, 6), pSprite->getTooltip()->rect);

    // Taken back before the sprite joins: no tooltip.
    SmartPtr<Sprite> pOther = new Sprite(opaqueImage(4, 4), 0, 0, 0);
    pOther->setTooltip("Never");
    pOther->removeTooltip();
    mode.addSprite(pOther);
    EXPECT_EQ(nullptr, pOther->getTooltip());
    // The one record belongs to the first sprite; the second added none.
    EXPECT_EQ(1, mode.getTooltips().getLength());
}

TEST(GameModeTest, LeavingTheModeDropsTheTooltip) {
    GameMode mode;
    SmartPtr<Sprite> pSprite = mode.addSprite(new Sprite(opaqueImage(4, 4), 0, 0, 0));
    pSprite->setTooltip("Tip");
    mode.removeSprite(pSprite);
    EXPECT_EQ(nullptr, pSprite->getTooltip());
    EXPECT_EQ(0, mode.getTooltips().getLength());
    // Zero means that the tooltip's text sprite left the mode together with its owner.
    EXPECT_EQ(0, mode.getAllSprites().getLength());
}

TEST(GameModeTest, RecordsRemovedByTheModeAreForgottenBySprites) {
    GameMode mode;
    SmartPtr<Sprite> a = mode.addSprite(new Sprite(opaqueImage(4, 4), 0, 0, 0));
    SmartPtr<Sprite> b = mode.addSprite(new Sprite(opaqueImage(4, 4), 0, 0, 0));
    a->setTooltip("a");
    b->setTooltip("b");
    // The record is removed through the mode here, not through the sprite, so the mode has to make
    // the sprite forget its pointer.
    mode.removeTooltip(a->getTooltip());
    EXPECT_EQ(nullptr, a->getTooltip());
    mode.removeTooltip(nullptr);
    mode.removeAllTooltips();
    EXPECT_EQ(nullptr, b->getTooltip());
    // Only a and b remain: both text sprites went with their records.
    EXPECT_EQ(2, mode.getAllSprites().getLength());
    b->setVisible(false); // would update a deleted record if b still held it
    b->setTooltip("b again");
    EXPECT_EQ(1, mode.getTooltips().getLength());
}

} // namespace

/*
 * Flattens the active canvas trees of a scene into a draw order, then into plain items.
 * FindRootCanvases looks for the topmost enabled canvases, Walk gathers the graphics below each
 * with the sorting order in force there, and Graphics sorts them. Collect copies what each image
 * or text needs into an item, so the result keeps no pointers to graphics.
 */
#include "host/ui/UIDrawList.h"

#include "host/scene/Scene.h"
#include "host/ui/Canvas.h"
#include "host/ui/Graphic.h"
#include "host/ui/RectTransform.h"

#include <algorithm>

namespace Host {

namespace {

struct Entry {
    Graphic* graphic;
    int sortingOrder;
    size_t sequence;
};

// The order is passed by value, so an overriding canvas changes it for its own subtree and leaves
// its siblings alone.
void Walk(SceneObject& object, int sortingOrder, std::vector<Entry>& out) {
    if (!object.ActiveInHierarchy()) return;
    if (Canvas* canvas = object.GetBehaviour<Canvas>(); canvas && canvas->Enabled() && canvas->overrideSorting)
        sortingOrder = canvas->sortingOrder;
    // An object's own graphics are added before its children's, which puts the children on top.
    for (Graphic* graphic : object.GetBehaviours<Graphic>())
        if (graphic->Enabled()) out.push_back({graphic, sortingOrder, out.size()});
    for (SceneObject* child : object.Children()) Walk(*child, sortingOrder, out);
}

// A disabled canvas does not end the search, so an enabled canvas nested in it is taken as a root.
void FindRootCanvases(SceneObject& object, std::vector<Entry>& out) {
    if (!object.ActiveInHierarchy()) return;
    if (Canvas* canvas = object.GetBehaviour<Canvas>(); canvas && canvas->Enabled()) {
        Walk(object, canvas->sortingOrder, out);
        // Walk has already covered this subtree; going on would list the graphics of nested
        // canvases twice.
        return;
    }
    for (SceneObject* child : object.Children()) FindRootCanvases(*child, out);
}

} // namespace

std::vector<Graphic*> UIDrawList::Graphics(const Scene& scene) {
    std::vector<Entry> entries;
    for (SceneObject* root : scene.RootObjects()) FindRootCanvases(*root, entries);
    // The sort must be stable: graphics with equal orders keep the order of the walk. With orders
    // 0, 5, 0 the third entry moves ahead of the second but stays after the first.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& a, const Entry& b) { return a.sortingOrder < b.sortingOrder; });
    std::vector<Graphic*> graphics;
    graphics.reserve(entries.size());
    for (const Entry& entry : entries) graphics.push_back(entry.graphic);
    return graphics;
}

std::vector<UIDrawItem> UIDrawList::Collect(const Scene& scene) {
    std::vector<UIDrawItem> items;
    for (Graphic* graphic : Graphics(scene)) {
        RectTransform* rect = graphic->GetRectTransform();
        Canvas* canvas = graphic->Object().GetBehaviourInParent<Canvas>(true);
        if (!rect || !canvas) continue;
        Canvas* root = canvas->RootCanvas();
        UIDrawItem item;
        item.object = graphic->Object().Handle();
        item.canvas = root->Object().Handle();
        item.worldSpace = root->renderMode == RenderMode::WorldSpace;
        // Comes from the canvas found from the graphic, which may be a nested one, while
        // item.canvas names the root.
        item.sortingOrder = canvas->EffectiveSortingOrder();
        item.screenRect = rect->ScreenRect();
        item.color = graphic->EffectiveColor();
        if (auto* image = dynamic_cast<Image*>(graphic)) {
            item.kind = UIDrawItem::Kind::Image;
            item.sprite = image->sprite;
            item.imageType = image->type;
            item.fillMethod = image->fillMethod;
            item.fillAmount = image->FillAmount();
            item.fillOrigin = image->fillOrigin;
            item.fillClockwise = image->fillClockwise;
            item.preserveAspect = image->preserveAspect;
        } else if (auto* text = dynamic_cast<Text*>(graphic)) {
            item.kind = UIDrawItem::Kind::Text;
            item.runs = text->Runs();
            // A 36-unit font under a scale of 1.5 becomes 54 pixels; in world space it keeps the
            // canvas's units.
            item.fontSize = text->fontSize * (item.worldSpace ? 1.0f : root->ScaleFactor());
            item.alignment = text->alignment;
            item.maxVisibleCharacters = text->maxVisibleCharacters;
        } else {
            // Other kinds of graphic are not drawn, though Graphics still lists them.
            continue;
        }
        items.push_back(std::move(item));
    }
    return items;
}

} // namespace Host

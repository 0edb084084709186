/*
 * Shows the publisher kit's current ad as a panel in the scene and lets the player end it. Update
 * polls the kit on every call: it hides the panel when nothing is showing, and otherwise makes
 * sure the objects exist through Build and brings title and button in line with the ad. The
 * handles saved by Build link the two, so an overlay destroyed with its scene is noticed and made
 * again.
 */
#include "app/AdOverlay.h"

#include "host/kit/Ombrix.h"
#include "host/scene/Scene.h"
#include "host/scene/SceneObject.h"
#include "host/ui/Button.h"
#include "host/ui/Canvas.h"
#include "host/ui/GraphicRaycaster.h"
#include "host/ui/Image.h"
#include "host/ui/RectTransform.h"
#include "host/ui/Text.h"

namespace Kestrine {

namespace {

Host::RectTransform& Place(Host::SceneObject& object, Host::Vector2 anchor, Host::Vector2 size, Host::Vector2 at) {
    auto& rect = object.AddBehaviour<Host::RectTransform>();
    rect.anchorMin = rect.anchorMax = anchor;
    rect.sizeDelta = size;
    rect.anchoredPosition = at;
    return rect;
}

// Rich text is off so that a placement name containing tags is shown as written.
Host::Text& Label(Host::SceneObject& object, float size) {
    auto& text = object.AddBehaviour<Host::Text>();
    text.fontSize = size;
    text.richText = false;
    text.color = {1.0f, 1.0f, 1.0f, 1.0f};
    return text;
}

} // namespace

void AdOverlay::Build(Host::Scene& scene) {
    Host::SceneObject& root = scene.CreateObject(kName);
    root.AddBehaviour<Host::RectTransform>();
    auto& canvas = root.AddBehaviour<Host::Canvas>();
    canvas.sortingOrder = kSortingOrder;
    root.AddBehaviour<Host::GraphicRaycaster>();

    // The panel covers the screen and takes every click meant for the game.
    Host::SceneObject& panel = scene.CreateObject("Panel", &root);
    panel.AddBehaviour<Host::RectTransform>().Stretch();
    auto& shade = panel.AddBehaviour<Host::Image>();
    shade.color = {0.05f, 0.05f, 0.08f, 0.92f};
    shade.raycastTarget = true;

    Host::SceneObject& title = scene.CreateObject("Title", &panel);
    Place(title, {0.5f, 0.5f}, {1400.0f, 300.0f}, {0.0f, 120.0f});
    Label(title, 56.0f);
    _title = title.GetHandle<Host::Text>();

    Host::SceneObject& close = scene.CreateObject("Close", &panel);
    Place(close, {0.5f, 0.5f}, {360.0f, 110.0f}, {0.0f, -160.0f});
    close.AddBehaviour<Host::Image>().color = {0.9f, 0.9f, 0.9f, 1.0f};
    // The listener captures a copy of the kit pointer and not the overlay, so the kit has to
    // outlive the button.
    close.AddBehaviour<Host::Button>().onClick.AddListener([kit = _kit] { kit->CloseShowingAd(); });
    Host::SceneObject& caption = scene.CreateObject("Label", &close);
    caption.AddBehaviour<Host::RectTransform>().Stretch();
    Label(caption, 44.0f).color = {0.05f, 0.05f, 0.05f, 1.0f};
    caption.GetBehaviour<Host::Text>()->SetText("Close");

    _root = root.Handle();
    _panel = panel.Handle();
    _close = close.Handle();
}

void AdOverlay::Update(Host::Scene& scene) {
    const std::vector<Host::Ombrix::ShowingAd> shown = _kit->ShowingAds();
    if (shown.empty()) {
        // Before the first Build the handle is empty and there is nothing to hide, so a run
        // without ads never creates the overlay.
        if (Host::SceneObject* panel = _panel.Get(); panel && panel->ActiveSelf()) panel->SetActive(false);
        return;
    }
    if (!_root.IsAlive()) Build(scene);
    // With several ads showing, the first one alone decides the title and the button.
    const Host::Ombrix::ShowingAd& ad = shown.front();
    if (Host::SceneObject* panel = _panel.Get(); panel && !panel->ActiveSelf()) panel->SetActive(true);
    if (Host::Text* title = _title.Get()) {
        std::string text = std::string(ad.rewarded ? "Rewarded advertisement" : "Advertisement") + "\n" +
                           (ad.placement.empty() ? std::string("(no placement)") : ad.placement);
        if (!ad.closable) text += "\n(this one never closes)";
        // Text is written only when it differs, since this runs every frame while the ad stays the
        // same.
        if (title->GetText() != text) title->SetText(std::move(text));
    }
    if (Host::SceneObject* close = _close.Get(); close && close->ActiveSelf() != ad.closable)
        close->SetActive(ad.closable);
}

} // namespace Kestrine

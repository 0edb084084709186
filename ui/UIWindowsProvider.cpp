/*
 * Holds the parts of the provider that do not depend on the window's class: the current instance,
 * the hiding of listed windows and the creation of a window from its template. The header's
 * ShowWindowSafe tries the showing list, then the cache, and calls InstantiateWindow last.
 */
#include "ui/UIWindowsProvider.h"

namespace Kestrine {

Host::ComponentHandle<UIWindowsProvider> UIWindowsProvider::s_instance;

// The provider that woke last becomes the instance.
void UIWindowsProvider::Awake() { s_instance = Object().GetHandle<UIWindowsProvider>(); }

void UIWindowsProvider::OnDestroy() {
    // An older provider being destroyed must not clear a newer one.
    if (s_instance.Get() == this) s_instance = {};
}

Host::ComponentHandle<UIWindowBase> UIWindowsProvider::HandleOf(UIWindowBase& window) {
    Host::ComponentHandle<Host::Behaviour> handle = window.Handle();
    return Host::ComponentHandle<UIWindowBase>(handle.GetScene(), handle.Index(), handle.Generation());
}

void UIWindowsProvider::HideOthers() {
    // The list is copied and emptied first, so changes to it during Hide cannot disturb the loop.
    // The window about to be shown may be among these; the Show that follows then replaces its
    // hide.
    auto showing = currentShowingWindows;
    currentShowingWindows.clear();
    for (const auto& handle : showing)
        if (UIWindowBase* window = handle.Get()) window->Hide();
}

UIWindowBase* UIWindowsProvider::InstantiateWindow(const std::string& path, const std::type_info& type) {
    Host::ObjectHandle templateHandle = _loadTemplate ? _loadTemplate(path) : Host::ObjectHandle{};
    Host::SceneObject* templateRoot = templateHandle.Get();
    UIWindowBase* templateWindow = nullptr;
    if (templateRoot)
        for (UIWindowBase* candidate : templateRoot->GetBehaviours<UIWindowBase>())
            if (typeid(*candidate) == type) templateWindow = candidate;
    if (!templateWindow) {
        Host::Log::Error("Cant find window " + path);
        return nullptr;
    }
    Host::RectTransform* holder = windowsHolderTransform.Get();
    // The template is switched off while it is copied so that the copy starts inactive, then gets
    // its own state back. Show activates the copy later.
    bool wasActive = templateRoot->ActiveSelf();
    templateRoot->SetActive(false);
    Host::SceneObject& copy = GetScene().Instantiate(*templateRoot, holder ? &holder->Object() : nullptr);
    templateRoot->SetActive(wasActive);
    UIWindowBase* window = nullptr;
    for (UIWindowBase* candidate : copy.GetBehaviours<UIWindowBase>())
        if (typeid(*candidate) == type) window = candidate;
    // Cached at once, so the next request for this type finds it without loading.
    loadedWindowsCache.push_back(HandleOf(*window));
    return window;
}

} // namespace Kestrine

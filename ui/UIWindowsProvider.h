// Opens and closes windows. Windows are loaded by class name from
// "UISystem/Windows/", created inactive under windowsHolderTransform, kept in
// loadedWindowsCache until released and counted as showing in
// currentShowingWindows. "A window of class T" means exactly T, never a
// subclass. No window stack: a window that closes opens the next itself.
#pragma once

#include "host/log/Log.h"
#include "host/scene/Scene.h"
#include "host/ui/RectTransform.h"
#include "ui/UIWindowBase.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

namespace Host {
class Resources;
}

namespace Kestrine {

class UIWindowsProvider : public Host::Behaviour {
public:
    static constexpr const char* ResourcesWindowsPath = "UISystem/Windows/";
    // Gives the template root at a resource path, or an empty handle.
    using TemplateLoader = std::function<Host::ObjectHandle(std::string_view path)>;

    Host::ComponentHandle<Host::RectTransform> windowsHolderTransform;
    std::vector<Host::ComponentHandle<UIWindowBase>> currentShowingWindows;
    std::vector<Host::ComponentHandle<UIWindowBase>> loadedWindowsCache;

    template <class V>
    void Fields(V& v) {
        v("windowsHolderTransform", windowsHolderTransform);
    }

    // The provider of the running scene, or nullptr.
    static UIWindowsProvider* Instance() { return s_instance.Get(); }

    // Where templates come from; the composition root wires the resources.
    void SetTemplateLoader(TemplateLoader loader) { _loadTemplate = std::move(loader); }
    void SetResources(Host::Resources& resources);
    // The resources set there, for the configs window templates name; may be null.
    Host::Resources* GetResources() const { return _resources; }

    template <class T>
    T* ShowWindowSafe(bool needHideOtherScreens, std::shared_ptr<UIWindowParameters> windowParameters = nullptr);
    template <class T>
    T* ShowWindowSafe(std::shared_ptr<UIWindowParameters> windowParameters) {
        return ShowWindowSafe<T>(false, std::move(windowParameters));
    }
    template <class T>
    void HideWindowSafe();
    template <class T>
    bool TryGetShowingWindow(T*& window);

    void Awake() override;
    void OnDestroy() override;

    UIWindowsProvider() = default;
    UIWindowsProvider(const UIWindowsProvider& other)
        : Host::Behaviour(other), windowsHolderTransform(other.windowsHolderTransform) {}

private:
    template <class T>
    static T* AsExactly(const Host::ComponentHandle<UIWindowBase>& handle) {
        UIWindowBase* window = handle.Get();
        return window && typeid(*window) == typeid(T) ? static_cast<T*>(window) : nullptr;
    }
    template <class T>
    T* TryGetAlreadyShowingWindow();
    template <class T>
    T* TryGetWindowFromCache();
    template <class T>
    T* LoadWindow();
    // Creates the copy of the window template at path whose root carries a
    // window of exactly `type`; null (logged) when there is none.
    UIWindowBase* InstantiateWindow(const std::string& path, const std::type_info& type);
    void HideOthers();
    static Host::ComponentHandle<UIWindowBase> HandleOf(UIWindowBase& window);

    TemplateLoader _loadTemplate;
    Host::Resources* _resources = nullptr;
    static Host::ComponentHandle<UIWindowsProvider> s_instance;
};

template <class T>
T* UIWindowsProvider::TryGetAlreadyShowingWindow() {
    for (const auto& handle : currentShowingWindows)
        if (T* window = AsExactly<T>(handle)) return window;
    return nullptr;
}

template <class T>
T* UIWindowsProvider::TryGetWindowFromCache() {
    std::erase_if(loadedWindowsCache, [](const auto& handle) { return !handle.IsAlive(); });
    for (const auto& handle : loadedWindowsCache)
        if (T* window = AsExactly<T>(handle)) return window;
    return nullptr;
}

template <class T>
T* UIWindowsProvider::LoadWindow() {
    std::string path = std::string(ResourcesWindowsPath) + Host::BehaviourType::Of<T>().name;
    return static_cast<T*>(InstantiateWindow(path, typeid(T)));
}

template <class T>
T* UIWindowsProvider::ShowWindowSafe(bool needHideOtherScreens, std::shared_ptr<UIWindowParameters> windowParameters) {
    T* window = TryGetAlreadyShowingWindow<T>();
    if (!window) window = TryGetWindowFromCache<T>();
    if (!window) window = LoadWindow<T>();
    // A missing template was logged by LoadWindow: show nothing and leave the
    // showing windows as they are, so the screen is not left empty.
    if (!window) return nullptr;
    if (needHideOtherScreens) HideOthers();
    window->Show(std::move(windowParameters));
    Host::ComponentHandle<UIWindowBase> handle = HandleOf(*window);
    bool listed = false;
    for (const auto& entry : currentShowingWindows) listed = listed || entry == handle;
    if (!listed) currentShowingWindows.push_back(handle);
    return window;
}

template <class T>
void UIWindowsProvider::HideWindowSafe() {
    T* window = TryGetAlreadyShowingWindow<T>();
    if (!window) return;
    window->Hide();
    Host::ComponentHandle<UIWindowBase> handle = HandleOf(*window);
    std::erase_if(currentShowingWindows, [&](const auto& entry) { return entry == handle; });
    if (!window->NeedKeepWindowLoaded())
        std::erase_if(loadedWindowsCache, [&](const auto& entry) { return entry == handle; });
}

template <class T>
bool UIWindowsProvider::TryGetShowingWindow(T*& window) {
    window = TryGetAlreadyShowingWindow<T>();
    return window != nullptr;
}

} // namespace Kestrine

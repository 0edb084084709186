/*
 * Checks how scenes, templates and configs are loaded from JSON files into live objects. The
 * fixture writes files to a temporary folder, registers behaviour types by name, and hands the
 * scene, the folder and the registry to Resources, which the tests then call by path. A load
 * builds objects, fills the fields of their behaviours and only then wakes them. Templates are
 * cached by path, failures included, until Clear drops them. A scene file that is broken as a
 * whole fails the load, while faults in single parts are logged and skipped.
 */
#include "tests/support/TempContent.h"

#include "host/content/Resources.h"
#include "host/log/Log.h"
#include "host/scene/Engine.h"

#include <gtest/gtest.h>

using namespace Host;
using ContentTest::TempContent;

namespace {

enum class Mode { A, B };

struct Wheel : Behaviour {
    float radius = 0.5f;
    template <class V>
    void Fields(V& v) {
        v("radius", radius);
    }
};

// Its handles are filled from paths relative to the object that holds it: empty text means that
// object, "Body/Wheel" a grandchild. Each copy must therefore point at its own parts.
struct Car : Behaviour {
    ObjectHandle self;
    ObjectHandle body;
    ComponentHandle<Wheel> wheel;
    template <class V>
    void Fields(V& v) {
        v("self", self);
        v("body", body);
        v("wheel", wheel);
    }
};

// Notes in Awake what was already in place, because after the load it could no longer be told
// whether the target and the preparation came before or after waking.
struct Probe : Behaviour {
    ObjectHandle target;
    int count = 1;
    Mode mode = Mode::A;
    bool targetSetAtAwake = false;
    bool prepared = false;
    bool preparedAtAwake = false;
    template <class V>
    void Fields(V& v) {
        v("target", target);
        v("count", count);
        v("mode", mode);
    }
    void Awake() override {
        targetSetAtAwake = target.IsAlive();
        preparedAtAwake = prepared;
    }
};

// Left out of the registry, so that asking to prepare it can be shown to throw.
struct Unregistered : Behaviour {};

// Not a behaviour: a config needs only the Fields method.
struct SpawnConfig {
    float interval = 1.0f;
    Mode mode = Mode::A;
    TemplateRef prefab;
    template <class V>
    void Fields(V& v) {
        v("interval", interval);
        v("mode", mode);
        v("prefab", prefab);
    }
};

const char* const kCar = R"({
  "name": "Car",
  "behaviours": [ { "type": "Car", "fields": { "self": "", "body": "Body", "wheel": "Body/Wheel" } } ],
  "children": [ { "name": "Body", "children": [
      { "name": "Wheel", "position": [1, 0, 0], "behaviours": [ { "type": "Wheel", "fields": { "radius": 0.4 } } ] } ] } ]
})";

// "Start" comes first but targets "World/Lamp", which is listed after it, so the target can be
// found only once the later objects exist. "Car 1" overrides the name and position of its
// template, and "Odd" carries an unknown type beside a disabled one.
const char* const kScene = R"({
  "objects": [
    { "name": "Start", "behaviours": [ { "type": "Probe", "fields": { "target": "World/Lamp", "count": 2, "mode": "B" } } ] },
    { "name": "World", "children": [ { "name": "Lamp", "layer": "Traffic", "tag": "Light",
                                       "position": [1, 2, 3], "euler": [0, 90, 0] } ] },
    { "template": "Templates/Car", "name": "Car 1", "position": [5, 0, 0] },
    { "name": "Odd", "active": false, "behaviours": [ { "type": "Nope" }, { "type": "Wheel", "enabled": false } ] }
  ]
})";

// googletest makes a new fixture for each test, so caches, registrations and files do not leak
// from one test to the next.
class ResourcesTest : public testing::Test {
protected:
    ResourcesTest() {
        registry.Register<Wheel>("Wheel");
        registry.Register<Car>("Car");
        registry.Register<Probe>("Probe");
        content.Write("Templates/Car.json", kCar);
        content.Write("Scenes/Test.json", kScene);
        resources.SetLayerResolver([](std::string_view name) { return name == "Traffic" ? 9 : -1; });
        engine.GetScene().SetRethrow(true);
    }

    // Members are built in this order and destroyed in reverse: resources is made from the other
    // three and must stay last.
    TempContent content;
    Engine engine;
    BehaviourRegistry registry;
    Resources resources{engine.GetScene(), ContentRoot(content.Root()), registry};
};

} // namespace

template <>
struct Host::EnumNames<Mode> {
    static constexpr EnumName<Mode> Values[] = {{Mode::A, "A"}, {Mode::B, "B"}};
};

TEST_F(ResourcesTest, LoadsASceneWithFieldsReadBeforeAwake) {
    LogCapture log;
    Scene& scene = engine.GetScene();
    const auto result = resources.LoadScene("Scenes/Test");
    ASSERT_TRUE(result.ok) << result.error;
    ASSERT_EQ(result.roots.size(), 4u);

    Probe* probe = scene.FindFirst<Probe>();
    ASSERT_NE(probe, nullptr);
    EXPECT_TRUE(probe->targetSetAtAwake);
    EXPECT_EQ(probe->count, 2);
    EXPECT_EQ(probe->mode, Mode::B);
    SceneObject* lamp = scene.FindObject("World/Lamp");
    ASSERT_NE(lamp, nullptr);
    EXPECT_EQ(probe->target.Get(), lamp);
    EXPECT_EQ(lamp->Layer(), 9);
    EXPECT_TRUE(lamp->CompareTag("Light"));
    EXPECT_EQ(lamp->GetTransform().Position(), Vector3(1, 2, 3));
    // A turn of 90 degrees about y takes the forward direction from +z to +x.
    EXPECT_NEAR(lamp->GetTransform().Forward().x, 1.0f, 1e-5f);

    // The template instance points at its own parts.
    SceneObject* car = scene.FindObject("Car 1");
    ASSERT_NE(car, nullptr);
    Car* logic = car->GetBehaviour<Car>();
    ASSERT_NE(logic, nullptr);
    EXPECT_EQ(logic->self.Get(), car);
    EXPECT_EQ(logic->body.Get(), car->FindChild("Body"));
    ASSERT_TRUE(logic->wheel);
    EXPECT_EQ(&logic->wheel->Object(), car->FindChild("Body/Wheel"));
    EXPECT_FLOAT_EQ(logic->wheel->radius, 0.4f);
    EXPECT_EQ(car->GetTransform().Position(), Vector3(5, 0, 0));

    // Bad parts are skipped with a warning naming the file.
    SceneObject* odd = scene.FindObject("Odd", true);
    // The object is inactive, so the search is told to include such objects.
    ASSERT_NE(odd, nullptr);
    EXPECT_FALSE(odd->ActiveSelf());
    // Two behaviours were listed; the unknown one is dropped and the other is still added,
    // disabled as written.
    ASSERT_EQ(odd->BehaviourCount(), 1);
    EXPECT_FALSE(odd->GetBehaviour<Wheel>()->Enabled());
    EXPECT_TRUE(log.Contains("Scene \"Scenes/Test\": object \"Odd\": unknown behaviour type \"Nope\""));
    EXPECT_EQ(scene.ObjectCount(), 7);         // Start, World, Lamp, Car 1, Body, Wheel, Odd
    EXPECT_EQ(scene.TemplateObjectCount(), 3); // the cached template is not in the scene
}

TEST_F(ResourcesTest, BrokenScenesFailWithOneClearErrorAndCreateNothing) {
    // The list is never closed, so object "A" is readable but the file is not; nothing of it may
    // reach the scene.
    content.Write("Scenes/Malformed.json", R"({"objects": [ {"name": "A"} )");
    content.Write("Scenes/List.json", R"([1, 2])");
    content.Write("Scenes/NotArray.json", R"({"objects": 5})");
    content.Write("Scenes/Empty.json", R"({})");
    struct Case {
        const char* path;
        const char* error;
    };
    const Case cases[] = {
        {"Scenes/Missing", "Scene \"Scenes/Missing\": not found"},
        {"Scenes/Malformed", "Scene \"Scenes/Malformed\": malformed JSON"},
        {"Scenes/List", "expected a JSON object"},
        {"Scenes/NotArray", "\"objects\" is not an array"},
        {"../outside", "'.' and '..' are not allowed"},
        {"/etc/passwd", "absolute paths are not allowed"},
    };
    for (const Case& c : cases) {
        const auto result = resources.LoadScene(c.path);
        EXPECT_FALSE(result.ok) << c.path;
        EXPECT_NE(result.error.find(c.error), std::string::npos) << result.error;
        // The error must fit on one line, whichever check refused the file.
        EXPECT_EQ(result.error.find('\n'), std::string::npos) << result.error;
    }
    EXPECT_EQ(engine.GetScene().ObjectCount(), 0);
    // A missing "objects" member is a valid scene without objects, unlike one of the wrong type.
    EXPECT_TRUE(resources.LoadScene("Scenes/Empty").ok);
}

TEST_F(ResourcesTest, TemplatesAreCachedAndEachCopyIsItsOwn) {
    const ObjectHandle first = resources.LoadTemplate("Templates/Car");
    ASSERT_TRUE(first);
    EXPECT_EQ(resources.LoadTemplate("Templates/Car"), first);
    EXPECT_TRUE(first->IsTemplate());
    // A loaded template does not count as a scene object; its copies join the scene through
    // Instantiate.
    EXPECT_EQ(engine.GetScene().ObjectCount(), 0);

    Scene& scene = engine.GetScene();
    SceneObject& a = scene.Instantiate(*first);
    SceneObject& b = scene.Instantiate(*first);
    EXPECT_EQ(a.Name(), "Car");
    // The handles were filled inside the template, so copying has to point them at the matching
    // parts of the copy.
    EXPECT_EQ(a.GetBehaviour<Car>()->body.Get(), a.FindChild("Body"));
    EXPECT_EQ(b.GetBehaviour<Car>()->body.Get(), b.FindChild("Body"));
    EXPECT_EQ(a.GetBehaviour<Car>()->wheel.Get(), a.FindChild("Body/Wheel")->GetBehaviour<Wheel>());

    EXPECT_EQ(resources.List("Templates/"), std::vector<std::string>{"Templates/Car"});

    resources.Clear();
    EXPECT_TRUE(first.IsDestroyed());
    EXPECT_TRUE(resources.LoadTemplate("Templates/Car")); // loads again
}

TEST_F(ResourcesTest, TemplateFaultsAreLoggedNotFatal) {
    LogCapture log;
    // The template names itself as a child, which would recurse without end if followed.
    content.Write("Templates/Loop.json", R"({"name": "Loop", "children": [ {"template": "Templates/Loop"} ]})");
    content.Write("Templates/Broken.json", R"({"name": )");
    EXPECT_FALSE(resources.LoadTemplate("Templates/Missing"));
    EXPECT_FALSE(resources.LoadTemplate("Templates/Broken"));
    const ObjectHandle loop = resources.LoadTemplate("Templates/Loop");
    EXPECT_TRUE(loop); // the self-reference is dropped
    EXPECT_TRUE(log.Contains("Template \"Templates/Loop\": contains itself"));
    EXPECT_TRUE(log.Contains("Template \"Templates/Missing\": not found"));
    EXPECT_TRUE(log.Contains("Template \"Templates/Broken\": malformed JSON"));
}

TEST_F(ResourcesTest, ConfigAssetsLoadByPathOnce) {
    content.Write("Configs/Spawn.json", R"({"interval": 2.5, "mode": 1, "prefab": "Templates/Car", "extra": true})");
    auto config = resources.LoadConfig<SpawnConfig>("Configs/Spawn");
    ASSERT_TRUE(config);
    EXPECT_FLOAT_EQ(config->interval, 2.5f);
    EXPECT_EQ(config->mode, Mode::B);
    EXPECT_EQ(config->prefab.path, "Templates/Car");
    // The second load returns the same pointer, not an equal copy, so callers share one config.
    EXPECT_EQ(resources.LoadConfig<SpawnConfig>("Configs/Spawn"), config);
    EXPECT_EQ(Resources::AssetName("Configs/Spawn"), "Spawn");

    LogCapture log;
    EXPECT_EQ(resources.LoadConfig<SpawnConfig>("Configs/None"), nullptr);
    EXPECT_TRUE(log.Contains("Config \"Configs/None\": not found"));
}

TEST_F(ResourcesTest, APreparationStepRunsOnEveryMadeBehaviourBeforeItWakes) {
    int prepared = 0;
    // The step captures a local by reference, so each load that runs it must happen within this
    // test.
    registry.Prepare<Probe>([&](Probe& probe) {
        probe.prepared = true;
        ++prepared;
    });
    EXPECT_THROW(registry.Prepare<Unregistered>([](Unregistered&) {}), std::logic_error); // not registered
    ASSERT_TRUE(resources.LoadScene("Scenes/Test").ok);
    Probe* probe = engine.GetScene().FindFirst<Probe>();
    ASSERT_NE(probe, nullptr);
    EXPECT_TRUE(probe->preparedAtAwake);
    // The scene file holds one Probe, hence one call; the Wheel and Car behaviours do not trigger
    // it.
    EXPECT_EQ(prepared, 1);
}

TEST(BehaviourRegistry, NamesAndFieldLists) {
    BehaviourRegistry registry;
    registry.Register<Probe>("Probe");
    registry.Register<Probe>("Probe"); // the same type again is fine
    // The name is taken by Probe, so another type under it is an error.
    EXPECT_THROW(registry.Register<Wheel>("Probe"), std::logic_error);
    const auto* entry = registry.Find("Probe");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->fieldNames(), (std::vector<std::string>{"target", "count", "mode"}));
    EXPECT_EQ(registry.NameOf(BehaviourType::Of<Probe>()), "Probe");
    EXPECT_EQ(registry.Find("Nope"), nullptr);
}

TEST_F(ResourcesTest, DeepNestingIsRefusedNotACrash) {
    // A scene whose children nest 30,000 deep crashed the builder.
    std::string deep = R"({"objects": [)";
    // Each opening adds an object and its child list, and the second loop closes both; the tail
    // closes the outer list and object.
    for (int i = 0; i < 30000; ++i) deep += R"({"name": "N", "children": [)";
    for (int i = 0; i < 30000; ++i) deep += "]}";
    deep += "]}";
    content.Write("Scenes/Deep.json", deep);
    const auto loaded = resources.LoadScene("Scenes/Deep");
    EXPECT_FALSE(loaded.ok);
    EXPECT_EQ(loaded.error, "Scene \"Scenes/Deep\": nested deeper than 256 levels");
    EXPECT_EQ(engine.GetScene().ObjectCount(), 0);
}

TEST_F(ResourcesTest, ATemplateChainIsCutAtItsNestingLimit) {
    // 3,000 templates, each holding the one before: it overflowed the stack and
    // copied every level into every template (22 s, 1.5 GB).
    const int count = 3000;
    for (const bool variant : {false, true}) {
        SCOPED_TRACE(variant ? "each a variant of the one before" : "each holding the one before as a child");
        // Separate folders keep the second round from finding templates that the first round has
        // already cached.
        const std::string folder = variant ? "Variants/" : "Chain/";
        content.Write(folder + "T0.json", R"({"name": "T0"})");
        for (int i = 1; i < count; ++i) {
            const std::string previous = folder + "T" + std::to_string(i - 1);
            content.Write(folder + "T" + std::to_string(i) + ".json",
                          variant ? R"({"template": ")" + previous + R"("})"
                                  : R"({"name": "T", "children": [{"template": ")" + previous + R"("}]})");
        }
        LogCapture log;
        // Loading the last one asks for the one before it, and so on down, so the limit is met
        // near the top while T0 lies 2,999 steps away.
        const ObjectHandle top = resources.LoadTemplate(folder + "T" + std::to_string(count - 1));
        EXPECT_TRUE(log.Contains("templates inside templates nest deeper than 32 levels")) << log.Text();
        // A variant of a refused template is refused; a child of one is skipped.
        EXPECT_EQ(top.IsAlive(), !variant);
        // Counts the levels that were built by following children named "T"; a refused template
        // gives null and counts none.
        int levels = 0;
        for (SceneObject* at = top.Get(); at; at = at->FindChild("T")) ++levels;
        EXPECT_LE(levels, static_cast<int>(Resources::kMaxTemplateNesting));
    }
}

TEST_F(ResourcesTest, AnObjectDeeperThanTheHierarchyLimitIsSkipped) {
    // 100 levels per file, template copies stacked on top: 100, 200, then 300.
    const auto column = [](const std::string& inner) {
        std::string text;
        for (int i = 0; i < 99; ++i) text += R"({"name": "L", "children": [)";
        text += inner;
        for (int i = 0; i < 99; ++i) text += "]}";
        return text;
    };
    content.Write("Deep/A.json", column(R"({"name": "Bottom"})"));
    content.Write("Deep/B.json", column(R"({"template": "Deep/A", "name": "A"})"));
    content.Write("Deep/C.json", column(R"({"template": "Deep/B", "name": "B"})"));
    LogCapture log;
    EXPECT_TRUE(resources.LoadTemplate("Deep/B"));
    // Checked before C is loaded, since the same log would then hold the message.
    EXPECT_FALSE(log.Contains("deeper"));
    const ObjectHandle c = resources.LoadTemplate("Deep/C");
    // Skipping "B" does not fail the template: C keeps its own 99 levels.
    ASSERT_TRUE(c);
    EXPECT_TRUE(log.Contains("object \"B\": the hierarchy nests deeper than 256 levels; skipped")) << log.Text();
}

TEST_F(ResourcesTest, AFailedTemplateIsReadAndLoggedOnceUntilCleared) {
    LogCapture log;
    // The failure itself is cached, so 100 calls log a single error.
    for (int i = 0; i < 100; ++i) EXPECT_FALSE(resources.LoadTemplate("Templates/Later"));
    EXPECT_EQ(log.Count(LogLevel::Error), 1) << log.Text();
    content.Write("Templates/Later.json", R"({"name": "Later"})");
    EXPECT_FALSE(resources.LoadTemplate("Templates/Later")); // not looked at again...
    resources.Clear();
    EXPECT_TRUE(resources.LoadTemplate("Templates/Later")); // ...until the cache is dropped
}

TEST_F(ResourcesTest, ObjectValuesOutOfRangeWarnAndKeepTheirDefaults) {
    content.Write("Scenes/Odd.json", R"({"objects": [
        {"name": "Far", "layer": 1099511627776, "position": [1e300, 0, 0], "scale": [1, 1e39, 1]},
        {"name": "Typo", "behaviours": [{"type": "Wheel", "fields": {"radius": 1e300, "raduis": 2}}]},
        {"name": "Typo 2", "behaviours": [{"type": "Wheel", "fields": {"raduis": 2}}]}
    ]})");
    LogCapture log;
    const auto loaded = resources.LoadScene("Scenes/Odd");
    ASSERT_TRUE(loaded.ok) << loaded.error;
    const SceneObject& far = *loaded.roots[0];
    EXPECT_EQ(far.Layer(), 0); // 2^40 used to wrap into layer 0 silently; now it is the default with a word
    // Position and scale fall back to 0 and 1, the values of an object that names neither.
    EXPECT_EQ(far.GetTransform().LocalPosition(), Vector3(0.0f));
    EXPECT_EQ(far.GetTransform().LocalScale(), Vector3(1.0f));
    EXPECT_FLOAT_EQ(loaded.roots[1]->GetBehaviour<Wheel>()->radius, 0.5f);
    for (const char* line : {"Scene \"Scenes/Odd\": object \"Far\": unknown layer 1099511627776",
                             "object \"Far\": member 'position': number 1e+300 out of range",
                             "object \"Far\": member 'scale': number 1e+39 out of range",
                             "member 'radius': number 1e+300 out of range", "unknown member 'raduis' ignored"})
        EXPECT_TRUE(log.Contains(line)) << line << "\n" << log.Text();
    // Layer, position, scale, radius and the first "raduis" make five; the "raduis" of "Typo 2"
    // adds none.
    EXPECT_EQ(log.Count(LogLevel::Warning), 5) << log.Text(); // the typo is told once for the file
}

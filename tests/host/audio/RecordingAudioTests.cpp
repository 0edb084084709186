/*
 * Covers the audio back ends that make no sound: RecordingAudio, which keeps and counts the calls
 * made to it, and NullAudio, which ignores posts. The first tests use a recorder by itself; the
 * last attaches one to an Engine and follows the binding until the recorder is destroyed.
 */
#include "host/audio/NullAudio.h"
#include "host/audio/RecordingAudio.h"
#include "host/scene/Engine.h"
#include "host/scene/SceneObject.h"

#include <gtest/gtest.h>

using namespace Host;

namespace {

TEST(RecordingAudio, RecordsEveryCallInOrderWithItsArguments) {
    Engine engine;
    ObjectHandle car = engine.GetScene().CreateObject("Car").Handle();
    RecordingAudio audio;
    const PlayingId first = audio.PostEvent("car_brake", car);
    // Posting by id and posting by name count as the same event, so PostCount below gives 2.
    const PlayingId second = audio.PostEvent(AudioId("car_brake"), car); // a loop posted again is just recorded
    audio.SetSwitch(AudioId("sw_collision_surface"), AudioId("collision_surface_road"), car);
    audio.SetGameParameter(AudioId("rtpc_car_speed"), 0.5f, car);
    audio.SetState(AudioId("st_player_location"), AudioId("player_location_car"));
    audio.Stop(first, 100, AudioCurve::Logarithmic);
    audio.StopAll(car);

    EXPECT_NE(first, 0u);
    EXPECT_NE(first, second);
    // Seven calls were made, so index 5 is the Stop and index 3 the SetGameParameter.
    ASSERT_EQ(audio.Calls().size(), 7u);
    const auto& stop = audio.Calls()[5];
    EXPECT_EQ(stop.kind, RecordingAudio::Kind::Stop);
    EXPECT_EQ(stop.playingId, first);
    EXPECT_EQ(stop.fadeMs, 100);
    EXPECT_EQ(stop.curve, AudioCurve::Logarithmic);
    const auto& parameter = audio.Calls()[3];
    EXPECT_EQ(parameter.value, 0.5f);
    EXPECT_EQ(parameter.object, car);
    EXPECT_EQ(audio.PostCount("car_brake"), 2);
    EXPECT_EQ(audio.StateOf(AudioId("st_player_location")), AudioId("player_location_car"));
    EXPECT_EQ(audio.CallsOf(RecordingAudio::Kind::SetSwitch).size(), 1u);
}

TEST(RecordingAudio, SummaryCountsByNameMostPostedFirst) {
    RecordingAudio audio;
    // Only an id is recorded, so the summary needs these names to print text. 0x1234 is not among
    // them and shows as eight hex digits.
    audio.NameEvents({"player_footstep", "ui_button_click", "npc_talking"});
    EXPECT_EQ(audio.DistinctEvents(), 0u); // named, not yet posted
    EXPECT_EQ(audio.SummaryLine(), "Sound: 0 events posted, 0 distinct");
    for (int i = 0; i < 3; ++i) audio.PostEvent("player_footstep", {});
    audio.PostEvent("ui_button_click", {});
    audio.PostEvent(0x1234u, {});
    audio.SetSummaryNote([] { return std::string("music on"); });
    // Events with equal counts do not keep their posting order: 0x1234 was posted last and yet
    // comes before ui_button_click.
    EXPECT_EQ(audio.SummaryLine(),
              "Sound: 5 events posted, 3 distinct (player_footstep 3, 0x00001234 1, ui_button_click 1); music on");

    // Without kept calls the posts are still counted. Clear resets the earlier five, so the count
    // is 1 and not 6.
    audio.SetKeepCalls(false);
    audio.Clear();
    audio.PostEvent("player_footstep", {});
    EXPECT_TRUE(audio.Calls().empty());
    EXPECT_EQ(audio.PostCount(), 1);
}

TEST(Audio, AttachBindsToTheSceneUntilDestroyed) {
    Engine engine;
    {
        RecordingAudio audio;
        audio.Attach(engine);
        EXPECT_EQ(Audio::Find(engine.GetScene()), &audio);
        // A scene holds one audio at a time, so a second Attach throws and leaves the first one
        // bound.
        NullAudio second;
        EXPECT_THROW(second.Attach(engine), std::logic_error);
        audio.PostEvent("ui_button_click", {});
        const auto summary = engine.Summary();
        EXPECT_NE(std::find(summary.begin(), summary.end(), audio.SummaryLine()), summary.end());
    }
    // Leaving the block destroyed the recorder, which has to unbind itself so that the scene keeps
    // no dangling pointer.
    EXPECT_EQ(Audio::Find(engine.GetScene()), nullptr);
    engine.RunFrame(1.0 / 60.0); // the stage outlives the audio harmlessly
    // NullAudio works without being attached, and its playing id is 0, the value a recorded post
    // must not return.
    NullAudio null;
    EXPECT_EQ(null.PostEvent("ui_button_click", {}), 0u);
}

} // namespace

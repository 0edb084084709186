/*
 * Follows saved records between typed classes and a preferences store in a temporary folder. A
 * provider builds each listed class and loads its text while it is being constructed, so a test
 * puts raw text into the store and starts the log capture before it creates the provider. SaveData
 * later writes the record back under the same key. Damaged text gives a fresh record and a copy
 * under a separate key, up to a cap. The last test hands its store to the shared provider.
 */
#include "core/data/PlayerDataBase.h"
#include "core/data/PlayerDataProvider.h"
#include "core/data/PlayerSaveData.h"
#include "core/data/PlayerService.h"
#include "host/log/Log.h"
#include "host/prefs/Prefs.h"

#include "tests/support/TempContent.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;
using namespace Kestrine;

struct SettingsTestData {
    bool sound = true;
    // One member list serves whichever visitor is passed in. The name given here is also the one
    // in the stored text, as in {"sound":false}.
    template <class V>
    void Fields(V& v) {
        v("sound", sound);
    }
};

// Passes itself to its base as the second argument, so the base can name the derived type.
// NotSavedRecord below leaves that out.
class SettingsTestRecord : public PlayerDataBase<SettingsTestData, SettingsTestRecord> {
public:
    // The tests look for this record under "PlayerData_" followed by this text, so the two have to
    // change together.
    std::string_view ClassName() const override { return "SettingsTestRecord"; }
};

// Kept out of TestClasses on purpose: asking a provider for it must throw, and so must entering it
// after the shared provider has loaded.
class NotSavedRecord : public PlayerDataBase<SettingsTestData> {
public:
    std::string_view ClassName() const override { return "NotSavedRecord"; }
};

// Pairs each type with a factory that returns a base pointer, so the provider can build records
// without knowing their classes.
std::vector<PlayerDataProvider::RecordClass> TestClasses() {
    return {{typeid(SettingsTestRecord), [] { return std::unique_ptr<PlayerDataRecord>(new SettingsTestRecord()); }},
            {typeid(PlayerSaveData), [] { return std::unique_ptr<PlayerDataRecord>(new PlayerSaveData()); }}};
}

// The first test compares this with PrefsKey, which ties the raw texts written by later tests to
// the key the record reads.
constexpr const char* SaveKey = "PlayerData_PlayerSaveData";

class PlayerDataTest : public testing::Test {
protected:
    void SetUp() override { _store = Host::Prefs::Open(_path.string()); }
    void TearDown() override { _store.reset(); } // closed before its folder goes
    void Reopen() {
        // Closes the old store first. Assigning straight away would open the file a second time
        // while the first store still held it.
        _store.reset();
        _store = Host::Prefs::Open(_path.string());
    }

    // Has to stand before _path, which is built from it. Members are destroyed in reverse order,
    // so the folder also outlives the store.
    ContentTest::TempContent _folder;
    fs::path _path = _folder.Outside() / "player.db";
    std::unique_ptr<Host::Prefs> _store;
};

TEST_F(PlayerDataTest, FirstLaunchStartsFreshLogsNothingAndStoresNothing) {
    Host::LogCapture log;
    PlayerDataProvider provider(*_store, TestClasses());
    auto& record = provider.GetPlayerDataByType<PlayerSaveData>();
    EXPECT_EQ(record.PrefsKey(), SaveKey);
    EXPECT_EQ(record.Data().level, 0);
    EXPECT_FALSE(record.Data().OwnsSafeHouse("house"));
    // A missing key is an ordinary first launch, so neither an error nor the loaded message may
    // appear.
    EXPECT_EQ(log.Text(), "");
    // Loading must not write the defaults back. A key appears only after SaveData.
    EXPECT_FALSE(_store->HasKey(SaveKey));
    EXPECT_FALSE(_store->HasKey("PlayerData_SettingsTestRecord"));
    EXPECT_EQ(ToJsonText(record.Data()),
              R"({"lastCar":null,"level":0,"exp":0,"ownedSafeHouses":null,"ResourceReceptionPointStates":{}})");
    EXPECT_THROW(provider.GetPlayerDataByType<NotSavedRecord>(), std::out_of_range);
}

TEST_F(PlayerDataTest, RecordRoundTripsThroughTheStore) {
    {
        PlayerDataProvider provider(*_store, TestClasses());
        PlayerService service(provider.GetPlayerDataByType<PlayerSaveData>());
        // The stored level counts from 0 and the shown one from 1: 0 is shown as 1, and the 4 set
        // below as 5.
        EXPECT_EQ(service.ShownLevel(), 1);
        auto& data = service.PlayerSaveData.Data();
        data.level = 4;
        data.exp = 120;
        data.lastCar =
            CarSaveData{3, {1, 2, 3}, Host::MakeQuaternion(0, 0.7071068f, 0, 0.7071068f), {100, 55.5f, false}};
        // The odd last digits reveal a detour through a double. Doubles of this size are 128
        // apart, so 638400000000000123 would come back as 638400000000000128.
        data.ResourceReceptionPointStates["north"] = {25, 638400000000000123, ResourceReceptionState::RewardReady};
        service.PlayerSaveData.SaveData();
        EXPECT_EQ(service.ShownLevel(), 5);
    }
    // The provider that saved into the old store is gone by now, and the values checked below have
    // to come from the file.
    Reopen();
    Host::LogCapture log;
    PlayerDataProvider provider(*_store, TestClasses());
    const auto& data = provider.GetPlayerDataByType<PlayerSaveData>().Data();
    EXPECT_TRUE(log.Contains("PlayerSaveData is loaded"));
    EXPECT_EQ(data.level, 4);
    EXPECT_EQ(data.exp, 120);
    ASSERT_TRUE(data.lastCar.has_value());
    EXPECT_EQ(data.lastCar->prefabIndex, 3);
    EXPECT_EQ(data.lastCar->position, Host::Vector3(1, 2, 3));
    EXPECT_FLOAT_EQ(data.lastCar->rotation.y, 0.7071068f);
    EXPECT_FLOAT_EQ(data.lastCar->health.health, 55.5f);
    const auto& point = data.ResourceReceptionPointStates.at("north");
    EXPECT_EQ(point.timeStart, 638400000000000123);
    EXPECT_EQ(point.state, ResourceReceptionState::RewardReady);
    EXPECT_NE(_store->GetString(SaveKey).find(R"("state":"RewardReady")"), std::string::npos);
}

TEST_F(PlayerDataTest, DamagedTextStartsFreshAndIsKeptAside) {
    // The text breaks off after the colon of exp, with level 9 already complete. The level of 0
    // expected below shows that nothing of a half-read record is kept.
    const std::string damaged = R"({"lastCar":null,"level":9,"exp":)";
    _store->SetString(SaveKey, damaged);
    _store->SetString("PlayerData_SettingsTestRecord", R"({"sound":false})");
    Host::LogCapture log;
    PlayerDataProvider provider(*_store, TestClasses());
    auto& record = provider.GetPlayerDataByType<PlayerSaveData>();
    EXPECT_TRUE(log.Contains("PlayerProfile load error: "));
    EXPECT_FALSE(log.Contains("PlayerSaveData is loaded"));
    EXPECT_EQ(record.Data().level, 0);
    EXPECT_FALSE(provider.GetPlayerDataByType<SettingsTestRecord>().Data().sound); // others load as usual

    record.Data().level = 1;
    record.SaveData();
    // The copy survives the save, although the main key now holds the fresh record.
    EXPECT_EQ(_store->GetString(std::string(SaveKey) + ".damaged"), damaged);
    EXPECT_NE(_store->GetString(SaveKey).find(R"("level":1)"), std::string::npos);
}

TEST_F(PlayerDataTest, EachDamagedTextIsKeptUnderItsOwnKeyUpToTheCap) {
    // A second damaged text used to overwrite the first kept copy.
    const std::string key = std::string(SaveKey) + ".damaged";
    // Each call plays one launch: text in the store, a load by a new provider, then a save.
    const auto loadDamaged = [&](const std::string& text) {
        _store->SetString(SaveKey, text);
        PlayerDataProvider provider(*_store, TestClasses());
        provider.GetPlayerDataByType<PlayerSaveData>().SaveData(); // the fresh record overwrites the text
    };
    loadDamaged("{damaged 1");
    loadDamaged("{damaged 2");
    loadDamaged("{damaged 1"); // kept already: not again
    EXPECT_EQ(_store->GetString(key), "{damaged 1");
    EXPECT_EQ(_store->GetString(key + ".2"), "{damaged 2");
    EXPECT_FALSE(_store->HasKey(key + ".3"));

    // Two copies exist, so counting from 3 fills the rest. The first copy has no number in its
    // key, which makes .5 the fifth and last.
    for (int n = 3; n <= PlayerDataStorage::MaxDamagedCopies; ++n) loadDamaged("{damaged " + std::to_string(n));
    Host::LogCapture log;
    loadDamaged("{one too many");
    EXPECT_TRUE(log.Contains("5 damaged saved texts are kept already")) << log.Text();
    EXPECT_EQ(_store->GetString(key + ".5"), "{damaged 5");
    EXPECT_FALSE(_store->HasKey(key + ".6"));
    EXPECT_EQ(_store->GetString(key), "{damaged 1");
}

TEST_F(PlayerDataTest, TextNullLoadsFreshAfterTheLoadedMessage) {
    // This is valid JSON, so unlike damaged text it counts as loaded and no copy is set aside.
    _store->SetString(SaveKey, "null");
    Host::LogCapture log;
    PlayerDataProvider provider(*_store, TestClasses());
    EXPECT_TRUE(log.Contains("PlayerSaveData is loaded"));
    EXPECT_EQ(provider.GetPlayerDataByType<PlayerSaveData>().Data().exp, 0);
    EXPECT_FALSE(_store->HasKey(std::string(SaveKey) + ".damaged"));
}

TEST_F(PlayerDataTest, GetLoadsEveryRecordOnceThroughTheSharedProvider) {
    _store->SetString("PlayerData_SettingsTestRecord", R"({"sound":false})");
    EXPECT_THROW(PlayerDataProvider::Instance(), std::logic_error); // no store given yet
    // Ownership is handed over, so _store must not be used below. The check above has to come
    // first, as it needs a shared provider without a store.
    PlayerDataProvider::UseStore(std::move(_store));
    InitPlayerData<SettingsTestRecord>();
    InitPlayerData<PlayerSaveData>();
    InitPlayerData<SettingsTestRecord>(); // entered once
    ASSERT_EQ(PlayerDataProvider::Classes().size(), 2u);

    auto& first = SettingsTestRecord::Get();
    EXPECT_FALSE(first.Data().sound);
    // Both ways of asking lead to one object, so a change made through either is seen by the
    // other.
    EXPECT_EQ(&SettingsTestRecord::Get(), &first);
    EXPECT_EQ(&PlayerDataProvider::Instance().GetPlayerDataByType<SettingsTestRecord>(), &first);
    EXPECT_EQ(PlayerDataProvider::Instance().PlayerDatas().size(), 2u);
    EXPECT_THROW(InitPlayerData<NotSavedRecord>(), std::logic_error); // too late to be loaded
}

} // namespace

// The hostile channel: the profile key, the same misbehaviour for the same seed, and each kind of
// misbehaviour as the host sees it while the drive model behind it stays right.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "sim/medium.h"
#include "sim_fixture.h"

namespace simtest {
namespace {

using HostileTest = SimFixture;

constexpr uint16_t kBase = 0x1F0;

// Everything the host read during a fixed script of accesses: READ SECTORS of single sectors,
// each followed by status, register and data reads whatever the status says.
std::vector<uint8_t> runScript(unsigned commands) {
    std::vector<uint8_t> seen;
    for (unsigned c = 0; c < commands; ++c) {
        const uint32_t lba = c * 7;
        const uint8_t block[7] = {
            0, 1, static_cast<uint8_t>(lba), static_cast<uint8_t>(lba >> 8), 0, 0xE0, 0x20};
        for (int i = 0; i < 7; ++i) outportb(static_cast<uint16_t>(kBase + 1 + i), block[i]);
        for (int i = 0; i < 4; ++i) seen.push_back(inportb(kBase + 7));
        for (uint16_t r = 1; r <= 6; ++r) seen.push_back(inportb(static_cast<uint16_t>(kBase + r)));
        for (int i = 0; i < 256; ++i) {
            const uint16_t w = inport(kBase);
            seen.push_back(static_cast<uint8_t>(w));
            seen.push_back(static_cast<uint8_t>(w >> 8));
        }
        seen.push_back(inportb(0x3F6));
        if (c % 16 == 15) {  // a soft reset now and then brings a vanished drive back
            outportb(0x3F6, 0x04);
            outportb(0x3F6, 0x00);
        }
    }
    return seen;
}

TEST_F(HostileTest, ProfileKeyTakesSeedRateAndKinds) {
    sim::Profile profile;
    std::string error;
    ASSERT_TRUE(sim::parseProfile(quickDrive("hostile 99 40 busy vanish"), &profile, &error))
        << error;
    ASSERT_TRUE(profile.drives[0].hostile);
    EXPECT_EQ(profile.drives[0].hostile->seed, 99u);
    EXPECT_EQ(profile.drives[0].hostile->percent, 40u);
    EXPECT_TRUE(profile.drives[0].hostile->has(sim::HostileKind::Busy));
    EXPECT_TRUE(profile.drives[0].hostile->has(sim::HostileKind::Vanish));
    EXPECT_FALSE(profile.drives[0].hostile->has(sim::HostileKind::Data));

    ASSERT_TRUE(sim::parseProfile(quickDrive("hostile 5"), &profile, &error)) << error;
    EXPECT_EQ(profile.drives[0].hostile->percent, 25u);
    EXPECT_TRUE(profile.drives[0].hostile->has(sim::HostileKind::Phantom));

    for (const char* bad : {"hostile", "hostile x", "hostile 1 101", "hostile 1 50 loud"}) {
        EXPECT_FALSE(sim::parseProfile(quickDrive(bad), &profile, &error)) << bad;
        EXPECT_NE(error.find("line 9"), std::string::npos) << error;
    }
    EXPECT_FALSE(sim::parseProfile(quickDrive(), &profile, &error) &&
                 profile.drives[0].hostile.has_value());
}

TEST_F(HostileTest, WithoutTheKeyTheChannelIsNotHostile) {
    boot(quickDrive());
    EXPECT_EQ(pc().channel(kBase)->hostile(), nullptr);
    freezeTime();
    const std::vector<uint8_t> seen = runScript(4);
    std::vector<uint8_t> sector(512);
    sim::patternSector(7, sector.data());
    // Second command: four statuses (ready with DRQ), six registers, then the sector itself.
    const auto data = seen.begin() + (4 + 6 + 512 + 1) + 10;
    EXPECT_EQ(seen[4 + 6 + 512 + 1], 0x58);
    EXPECT_TRUE(std::equal(sector.begin(), sector.end(), data));
}

TEST_F(HostileTest, SameSeedSameMisbehaviourOtherSeedOther) {
    auto run = [&](uint64_t seed) {
        boot(quickDrive("hostile " + std::to_string(seed) + " 60"));
        freezeTime();
        std::vector<uint8_t> seen = runScript(200);
        std::vector<sim::HostileEvent> events = pc().channel(kBase)->hostile()->events();
        TearDown();
        return std::make_pair(seen, events);
    };
    const auto first = run(1234), again = run(1234), other = run(1235);
    EXPECT_EQ(first.first, again.first);
    EXPECT_EQ(first.second, again.second);
    EXPECT_GT(first.second.size(), 60u);  // 60 % of 200 commands, give or take
    EXPECT_NE(first.second, other.second);
    EXPECT_NE(first.first, other.first);
}

// One kind at a time, on every command: what the host reads after a command that the drive
// finished at once without an error.
TEST_F(HostileTest, EachKindMisbehavesWhileTheDriveIsRight) {
    struct Case {
        const char* kind;
        uint8_t command;  // 40h READ VERIFY (no data), 20h READ SECTORS (one block)
        bool (*seen)(const std::vector<uint8_t>& statuses, const std::vector<uint8_t>& lbaLows,
                     const std::vector<uint8_t>& data, uint8_t error);
    };
    const Case cases[] = {
        {"busy", 0x40,
         [](const auto& s, const auto&, const auto&, uint8_t) {
             return std::all_of(s.begin(), s.end(), [](uint8_t v) { return v == 0xD0; });
         }},
        {"drq", 0x40,
         [](const auto& s, const auto&, const auto&, uint8_t) {
             return std::count(s.begin(), s.end(), 0x58) > 0 &&
                    std::count(s.begin(), s.end(), 0x50) > 0;
         }},
        {"error", 0x40,
         [](const auto& s, const auto&, const auto&, uint8_t e) {
             return e != 0 && std::all_of(s.begin(), s.end(), [](uint8_t v) { return v == 0x51; });
         }},
        {"registers", 0x40,
         [](const auto&, const auto& l, const auto&, uint8_t) {
             return std::count(l.begin(), l.end(), 0x21) > 0 &&
                    std::count(l.begin(), l.end(), 0x21) < static_cast<long>(l.size());
         }},
        {"data", 0x20,
         [](const auto&, const auto&, const auto& d, uint8_t) {
             std::vector<uint8_t> sector(512);
             sim::patternSector(0x21, sector.data());
             size_t changed = 0;
             for (size_t i = 0; i < 512; ++i) changed += d[i] != sector[i];
             return changed > 0 && changed < 64;
         }},
        {"vanish", 0x40,
         [](const auto& s, const auto& l, const auto&, uint8_t e) {
             return s.back() == 0xFF && l.back() == 0xFF && e == 0xFF &&
                    std::count(s.begin(), s.end(), 0xFF) < static_cast<long>(s.size());
         }},
        {"glitch", 0x40,
         [](const auto& s, const auto&, const auto&, uint8_t) {
             const long ready = std::count(s.begin(), s.end(), 0x50);
             return ready > 0 && ready < static_cast<long>(s.size());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        boot(quickDrive(std::string("hostile 77 100 ") + c.kind));
        freezeTime();
        issue28(kBase, c.command, 0x21, 1);
        std::vector<uint8_t> statuses, lbaLows, data(512);
        for (int i = 0; i < 64; ++i) statuses.push_back(inportb(kBase + 7));
        for (int i = 0; i < 64; ++i) lbaLows.push_back(inportb(kBase + 3));
        const uint8_t error = inportb(kBase + 1);
        for (int i = 0; i < 256; ++i) {
            const uint16_t w = inport(kBase);
            data[2 * i] = static_cast<uint8_t>(w);
            data[2 * i + 1] = static_cast<uint8_t>(w >> 8);
        }
        EXPECT_TRUE(c.seen(statuses, lbaLows, data, error));
        EXPECT_FALSE(drive().busy());  // the drive itself finished
        EXPECT_EQ(pc().channel(kBase)->hostile()->events().size(), 1u);
        TearDown();
    }
}

TEST_F(HostileTest, VanishedDriveLosesWritesUntilASoftReset) {
    boot(quickDrive("hostile 3 100 vanish"));
    freezeTime();
    issue28(kBase, 0x40, 0x21, 1);
    for (int i = 0; i < 64; ++i) inportb(kBase + 7);
    ASSERT_EQ(inportb(kBase + 7), 0xFF);
    const uint64_t executed = drive().commandsExecuted();
    issue28(kBase, 0x40, 0x99, 1);  // lost: the drive never sees it
    EXPECT_EQ(drive().commandsExecuted(), executed);
    EXPECT_EQ(drive().taskFile().lbaLow, 0x21);
    outportb(0x3F6, 0x04);
    outportb(0x3F6, 0x00);
    EXPECT_NE(inportb(0x3F6), 0xFF);  // back on the bus, busy with the reset or done
}

TEST_F(HostileTest, VanishedDriveComesBackByItself) {
    bootOnManualClock(quickDrive("hostile 3 100 vanish"));
    issue28(kBase, 0x40, 0x21, 1);
    for (int i = 0; i < 64; ++i) inportb(kBase + 7);
    ASSERT_EQ(inportb(kBase + 7), 0xFF);
    platform::machine().clock().sleepNs(30000000000ull);  // spans are at most 23 s
    EXPECT_EQ(inportb(kBase + 7), 0x50);
}

TEST_F(HostileTest, AbsentSlaveAnswersBesideAHostileMaster) {
    boot(quickDrive("hostile 11 100 phantom"));
    freezeTime();
    std::vector<uint8_t> statuses;
    unsigned echoes = 0;
    for (int i = 0; i < 32; ++i) {
        outportb(kBase + 6, 0xB0);  // select the slave: a phantom answers
        outportb(kBase + 2, static_cast<uint8_t>(0x55 + i));
        echoes += inportb(kBase + 2) == static_cast<uint8_t>(0x55 + i);
        statuses.push_back(inportb(kBase + 7));
    }
    EXPECT_GT(echoes, 0u);  // a presence test by echo can find it
    std::sort(statuses.begin(), statuses.end());
    statuses.erase(std::unique(statuses.begin(), statuses.end()), statuses.end());
    EXPECT_GT(statuses.size(), 2u);  // not the steady 00h of a master answering for its slave
    // The master is untouched: selected again it answers as a drive does.
    outportb(kBase + 6, 0xA0);
    EXPECT_EQ(inportb(kBase + 7), 0x50);
    EXPECT_EQ(pc().channel(kBase)->hostile()->count(sim::HostileKind::Phantom), 32u);
}

}  // namespace
}  // namespace simtest

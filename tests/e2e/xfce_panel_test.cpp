#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "e2e/child_process.hpp"
#include "e2e/tovelin_fixture.hpp"
#include "e2e/wait.hpp"
#include "e2e/xvfb_display.hpp"

namespace tvl::e2e {
namespace {

constexpr int kPanelHeight = 32;

// One dark panel along the top, holding the notification area alone, so the
// only colour in it is a tray icon's.
constexpr const char* kPanelChannel = R"(<?xml version="1.0" encoding="UTF-8"?>
<channel name="xfce4-panel" version="1.0">
  <property name="configver" type="int" value="2"/>
  <property name="panels" type="array">
    <value type="int" value="1"/>
    <property name="dark-mode" type="bool" value="true"/>
    <property name="panel-1" type="empty">
      <property name="position" type="string" value="p=6;x=0;y=0"/>
      <property name="length" type="uint" value="100"/>
      <property name="position-locked" type="bool" value="true"/>
      <property name="size" type="uint" value="32"/>
      <property name="plugin-ids" type="array">
        <value type="int" value="1"/>
      </property>
    </property>
  </property>
  <property name="plugins" type="empty">
    <property name="plugin-1" type="string" value="systray"/>
  </property>
</channel>
)";

struct Rgb {
    std::uint8_t red;
    std::uint8_t green;
    std::uint8_t blue;
};

// Xfce's settings daemon, which the panel reads its layout from: in the
// multiarch library folder, not on the PATH. Empty when there is none.
std::string xfconfDaemon() {
    std::error_code error;
    for (const auto& folder : std::filesystem::directory_iterator{"/usr/lib", error}) {
        const auto daemon = folder.path() / "xfce4/xfconf/xfconfd";
        if (std::filesystem::exists(daemon, error)) return daemon.string();
    }
    return {};
}

// The next word of a PPM header, past any comment line.
std::string headerWord(std::istream& in) {
    std::string word;
    while (in >> word && word.starts_with("#")) {
        std::string comment;
        std::getline(in, comment);
    }
    return word;
}

// The top rows of a binary PPM (P6, 8 bits), as scrot writes it.
std::vector<Rgb> topRows(const std::string& path, int rows) {
    std::ifstream in{path, std::ios::binary};
    const std::string magic = headerWord(in);
    const int width = std::atoi(headerWord(in).c_str());
    const int height = std::atoi(headerWord(in).c_str());
    const std::string maximum = headerWord(in);
    if (magic != "P6" || maximum != "255" || width <= 0 || height <= 0) return {};
    in.get();
    std::vector<Rgb> pixels;
    const auto count = static_cast<std::size_t>(width) * static_cast<std::size_t>(std::min(rows, height));
    for (std::size_t index = 0; index < count; ++index) {
        std::array<char, 3> bytes{};
        if (!in.read(bytes.data(), 3)) return {};
        pixels.push_back({static_cast<std::uint8_t>(bytes[0]), static_cast<std::uint8_t>(bytes[1]),
                          static_cast<std::uint8_t>(bytes[2])});
    }
    return pixels;
}

// The icon's folder blue (#62a0ea, #1c71d8 and the blends between), which
// neither the panel nor a symbolic icon has.
bool folderBlue(const Rgb& pixel) { return pixel.blue > 0xc0 && pixel.blue > pixel.red + 0x40; }
bool light(const Rgb& pixel) { return pixel.red > 0xc0 && pixel.green > 0xc0 && pixel.blue > 0xc0; }
bool black(const Rgb& pixel) { return pixel.red == 0 && pixel.green == 0 && pixel.blue == 0; }

class XfcePanel : public TovelinFixture {
protected:
    void SetUp() override {
        TovelinFixture::SetUp();
        if (HasFatalFailure()) return;
        for (const char* program : {"xfce4-panel", "xfconf-query"}) {
            if (!isInstalled(program)) GTEST_SKIP() << program << " is not installed (Debian package xfce4-panel)";
        }
        settingsDaemon = xfconfDaemon();
        if (settingsDaemon.empty()) GTEST_SKIP() << "xfconfd is not installed (Debian package xfconf)";
        for (const char* program : {"Xvfb", "scrot"}) {
            if (!isInstalled(program)) GTEST_SKIP() << program << " is not installed (Debian packages xvfb, scrot)";
        }
        display = std::make_unique<XvfbDisplay>();
        ASSERT_FALSE(display->name().empty()) << "Xvfb did not start: " << display->errors();
        const std::filesystem::path channels = root / "home/.config/xfce4/xfconf/xfce-perchannel-xml";
        std::filesystem::create_directories(channels);
        std::ofstream{channels / "xfce4-panel.xml"} << kPanelChannel;
    }

    Environment desktop() const { return environment().set("DISPLAY", display->name()); }

    // The panel's pixels, once `drawn` holds for them; nothing after 20 s.
    template <typename Drawn>
    bool panelShows(Drawn drawn) {
        const std::string shot = root / "panel.ppm";
        return waitFor(
            [&] {
                const auto shown = runToEnd(
                    {.arguments = {"scrot", "--overwrite", shot}, .environment = desktop(), .passAsFd3 = -1}, 10s);
                return shown.status == std::optional{0} && drawn(topRows(shot, kPanelHeight));
            },
            20s);
    }

    std::string settingsDaemon;
    std::unique_ptr<XvfbDisplay> display;
};

// Run from the build tree, where no theme the panel reads has the icon.
TEST_F(XfcePanel, DrawsTheIconInColourAndAsTheSymbolicVariantWhenAskedFor) {
    ChildProcess settings{{.arguments = {settingsDaemon}, .environment = desktop(), .passAsFd3 = -1}};
    ASSERT_TRUE(waitFor([&] { return client.hasOwner("org.xfce.Xfconf"); }, 10s)) << settings.standardError();
    ChildProcess panel{{.arguments = {"xfce4-panel"}, .environment = desktop(), .passAsFd3 = -1}};
    ASSERT_TRUE(waitFor([&] { return client.hasOwner("org.kde.StatusNotifierWatcher"); }, 20s))
        << panel.standardError();
    // The empty panel, once drawn over the black screen: no blue, and what little light it has of its own.
    std::ptrdiff_t lightOfItsOwn = 0;
    ASSERT_TRUE(panelShows([&](const std::vector<Rgb>& pixels) {
        if (pixels.empty() || std::ranges::all_of(pixels, black)) return false;
        lightOfItsOwn = std::ranges::count_if(pixels, light);
        return std::ranges::none_of(pixels, folderBlue);
    }));

    auto& tovelin = start(desktop());
    const auto colour = [](const std::vector<Rgb>& pixels) { return std::ranges::any_of(pixels, folderBlue); };
    EXPECT_TRUE(panelShows(colour)) << tovelin.standardError() << panel.standardError();

    // The notification area's own setting for monochrome icons.
    const auto set =
        runToEnd({.arguments = {"xfconf-query", "--channel", "xfce4-panel", "--property",
                                "/plugins/plugin-1/symbolic-icons", "--create", "--type", "bool", "--set", "true"},
                  .environment = desktop(),
                  .passAsFd3 = -1},
                 10s);
    ASSERT_EQ(set.status, std::optional{0}) << set.err;
    // Still drawn, light on the dark panel, and no longer blue.
    const auto symbolic = [&](const std::vector<Rgb>& pixels) {
        return !pixels.empty() && std::ranges::none_of(pixels, folderBlue) &&
               std::ranges::count_if(pixels, light) > lightOfItsOwn;
    };
    EXPECT_TRUE(panelShows(symbolic)) << panel.standardError();

    tovelin.terminate(5s);
    panel.terminate(5s);
    settings.terminate(5s);
}

}  // namespace
}  // namespace tvl::e2e

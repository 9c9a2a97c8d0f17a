#include "ui_fixture.h"

#include "text/cp866.h"
#include "tv/object.h"

void UiFixture::SetUp() {
    auto headless = std::make_unique<tv::HeadlessBackend>();
    backend = headless.get();
    TScreen::setBackend(std::move(headless));
    app = new TApplication;
}

void UiFixture::TearDown() {
    // The handler may hold references to locals of the finished test body, so it is dropped before
    // anything else runs.
    backend->setStarvedHandler(nullptr);
    TObject::destroy(app);
    app = nullptr;
    TScreen::shutdown();
}

std::string UiFixture::screenText(int x, int y, int count) const {
    // Each call takes the lock itself, so screenDump must not hold it while collecting rows.
    std::lock_guard<std::mutex> lock(TScreen::bufferMutex());
    std::string cp866text;
    for (int i = 0; i < count && x + i < TScreen::screenWidth; ++i)
        cp866text +=
            static_cast<char>(TScreen::screenBuffer[y * TScreen::screenWidth + x + i] & 0xFF);
    return cp866ToUtf8(cp866text);
}

uint8_t UiFixture::attrAt(int x, int y) const {
    std::lock_guard<std::mutex> lock(TScreen::bufferMutex());
    return static_cast<uint8_t>(TScreen::screenBuffer[y * TScreen::screenWidth + x] >> 8);
}

std::string UiFixture::screenDump() const {
    std::string all;
    for (int y = 0; y < TScreen::screenHeight; ++y)
        all += screenText(0, y, TScreen::screenWidth) + "\n";
    return all;
}

bool UiFixture::screenShows(const std::string& utf8) const {
    return screenDump().find(utf8) != std::string::npos;
}

void UiFixture::whenInputRunsOut(std::function<void()> onStarved) {
    backend->setStarvedHandler(std::move(onStarved));
}

void UiFixture::typeKeys(std::initializer_list<ushort> keys) {
    for (ushort key : keys) backend->injectKey(key);
}

void UiFixture::typeText(const std::string& utf8) {
    backend->injectText(utf8);
}

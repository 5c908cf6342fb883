#pragma once

#include "engine_param.h"
#include "store/clock.h"
#include "temp_database.h"
#include "widgets/message_service.h"
#include "widgets/page_context.h"

#include <QCoreApplication>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace testsupport {

// A page on a starter database (the file unless told) with scripted messages and a
// clock fixed on 15 May 2024, opened at the size the main window gives a page and
// driven through its named controls.
template<typename Page> class HostedPage : public ::testing::Test
{
protected:
    explicit HostedPage(Engine engine = Engine::File) : database(engine) { }

    void TearDown() override { page.reset(); }

    // Made is the concrete page where Page is a base shared by several pages.
    template<typename Made = Page> Page &open()
    {
        page.reset();
        page
            = std::make_unique<Made>(widgets::PageContext {database.db(), messages, clock, *shell});
        page->resize(773, 486);
        page->show();
        QCoreApplication::processEvents();
        return *page;
    }

    template<typename T> T *control(const char *name) const
    {
        auto *w = page->template findChild<T *>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }

    void click(const char *button)
    {
        QTest::mouseClick(control<QPushButton>(button), Qt::LeftButton);
        QCoreApplication::processEvents();
    }

    TempDatabase database;
    widgets::ScriptedMessageService messages;
    store::FixedClock clock {QDateTime(QDate(2024, 5, 15), QTime(9, 30))};
    // The frame's services the page gets; a test may point this at a fake before open().
    widgets::ShellServices *shell = &widgets::ShellServices::none();
    std::unique_ptr<Page> page;
};

// A fixture whose TEST_Ps run on the file and on a server book (the engine is the
// test's parameter; INSTANTIATE_TEST_SUITE_P(Engines, Name, bothEngines(),
// engineTestName)). Its plain TEST_Fs stay on the file.
template<typename Fixture>
class OnBothEngines : public Fixture, public ::testing::WithParamInterface<Engine>
{
protected:
    OnBothEngines() : Fixture(engineOfThisTest()) { }

    static Engine engineOfThisTest()
    {
        const auto *test = ::testing::UnitTest::GetInstance()->current_test_info();
        return test && test->value_param() ? GetParam() : Engine::File;
    }
};

} // namespace testsupport

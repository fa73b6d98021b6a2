// The fixture of the monitoring windows' tests: the window fixture with the data folder's message
// and screen-text indexes loaded, the common button texts, the folder's windows registered, the
// simulated amplifier on its stepped clock, and the links opened as an amplifier of a chosen type.
#pragma once
#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <QWidget>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/message_service.h"
#include "app/model_tables.h"
#include "app/screen_text.h"
#include "app/start_tables.h"
#include "comm/comm_objects.h"
#include "monitor/wiring.h"
#include "platform/com/oleauto.h"
#include "platform/forms/controls.h"
#include "support/window_fixture.h"

namespace twr::monitor::test {

class MonitorGuiFixture : public twr::test::WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        app::ResetScreenTextService();
        app::ResetModelTables();
        app::LanguageCode = "US";
        ASSERT_EQ(app::LoadMessageFileIndex(), -1);
        ASSERT_EQ(app::LoadTextFileIndex(), -1);
        app::CommonButtonTexts = {"", "OK", "Cancel", "Close"};
        monitor::Wire();
        ASSERT_EQ(control->SetClock(1, 0), S_OK);
    }

    // The online link (USB) and the offline object opened again as an amplifier of this type
    // (system codes of the simulated amplifier), CurrentComm on the online one, the type and its
    // command table selected.
    void OpenLinksAs(int type) {
        const LONG codes[] = {13, 14, 15, 16, 17, 19};
        const LONG code = codes[type - 20];
        ASSERT_EQ(control->SelectModel(type), S_OK);
        LONG ret = -1;
        comm::OnlineComm->Close(&ret);
        comm::OfflineComm->Close(&ret);
        ASSERT_EQ(comm::OnlineComm->SetSimpleUsb(0, 1000, &ret), S_OK);
        ASSERT_EQ(comm::OnlineComm->Open(code, 1, &ret), S_OK);
        ASSERT_EQ(ret, 0);
        ASSERT_EQ(comm::OfflineComm->Open(code, 2, &ret), S_OK);
        comm::SelectCurrentConnection();
        app::AmplifierType = static_cast<std::int16_t>(type);
        app::ModelCommonFile = "CommTbl" + std::to_string(type) + ".dat";
    }

    // Typing as a person does: each character, then Enter.
    static void Type(forms::TextBox& box, const std::string& text, bool enter = true) {
        box.SetText("");
        for (char c : text) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(QChar(c)));
            QApplication::sendEvent(box.Widget(), &press);
        }
        if (enter) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
            QApplication::sendEvent(box.Widget(), &press);
        }
    }
    static void Click(forms::Control& c) { QTest::mouseClick(c.Widget(), Qt::LeftButton, {}, QPoint(6, 6)); }
    // A click as the window system delivers it: to the top-level window under the pointer, so the
    // control that has the focus validates before the one clicked takes it.
    static void ClickThroughTheWindow(forms::Control& c) {
        QWidget* w = c.Widget();
        QWidget* top = w->window();
        ASSERT_NE(top->windowHandle(), nullptr);
        QTest::mouseClick(top->windowHandle(), Qt::LeftButton, Qt::NoModifier, w->mapTo(top, w->rect().center()));
        QApplication::processEvents();
    }
    void ClearLog() { ASSERT_EQ(control->ClearCallLog(), S_OK); }
    // The simulated amplifier's call log lines that start with `start` (its log kept on).
    std::vector<std::string> Log(const std::string& start) {
        BSTR text = nullptr;
        EXPECT_EQ(control->GetCallLog(&text), S_OK);
        std::istringstream in(com::BstrToUtf8(text));
        SysFreeString(text);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            if (line.rfind(start, 0) == 0) lines.push_back(line);
        return lines;
    }
};

}  // namespace twr::monitor::test

// The window program started in this process on the offscreen platform,
// with a profile folder and a recording modal UI of each test's own.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DC.h"
#include "MainFrm.h"
#include "MosaikerApp.h"
#include "MosaikerDoc.h"
#include "MosaikerView.h"
#include "TestModalUI.h"
#include "TestUtil.h"

class QWidget;

extern const char* const kRegistryKey; // "Local AppWizard-Generated Applications"

class AppTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes a profile value before the start.
    void StoreString(const char* section, const char* entry, const char* value);
    void StoreInt(const char* section, const char* entry, int value);
    // Reads the profile as the next start would ("" / -1 when missing).
    std::string StoredString(const char* section, const char* entry);
    int StoredInt(const char* section, const char* entry);

    // Runs InitInstance with the command-line arguments after the program name.
    BOOL Start(const std::vector<std::string>& args = {});
    // Closes the main window as its close box does, then runs the exit.
    void Close();

    CMainFrame* Frame() const;
    CMosaikerDoc* Doc() const;
    CMosaikerView* View() const;
    QWidget* FrameWidget() const;
    // Sends a command to the main window as the menu does.
    void Command(UINT nID);
    // Handles what is queued (repaints, deferred deletes) without waiting.
    static void Pump();

    // A script file with begin and end marks, registered in the settings.
    void AddScript(const std::string& path, const std::string& text);
    // The caption of the main window.
    std::string Caption() const;

    TempDir profile;
    TempDir dataFolder; // the journals of the updates
    TempDir site;
    CTestModalUI ui;
    CModalUI* previousUI = nullptr;
    bool running = false;
    std::vector<std::string> argStore;
    std::vector<char*> argv;
};

// Records every TextOut while it lives.
struct TextOutRecorder {
    TextOutRecorder() { AfxSetTextOutRecorder(&records); }
    ~TextOutRecorder() { AfxSetTextOutRecorder(nullptr); }
    std::vector<AFX_TEXTOUT_RECORD> records;
};

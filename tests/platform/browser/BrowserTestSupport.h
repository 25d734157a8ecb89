/*
 * Lets a test drive a browser step by step and compare what it reported with a table of lines. The
 * browser is built over the task queue and the recorder; work posted to the queue runs only when
 * the test calls runUntil() or runPending(), on the test's own thread. Events arriving meanwhile
 * become lines of text in order of arrival. A test usually loads a page, runs the tasks until a
 * condition holds, then passes take() to expectLines().
 */
#pragma once
// A task queue the test runs by hand, a recorder of the browser's events, small pictures, and
// a fixture of a browser over them.

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "platform/browser/Browser.h"
#include "tests/support/TempDir.h"

namespace platform::browser::test {

class ManualTasks : public TaskQueue {
public:
    // May be called from any thread; the lock covers the queue, and the notification wakes a
    // runUntil() that is waiting for work.
    void post(std::function<void()> task) override
    {
        std::lock_guard lock(mutex_);
        tasks_.push_back(std::move(task));
        ready_.notify_all();
    }

    // Runs tasks until `done` holds, waiting for tasks from worker threads; false on timeout.
    bool runUntil(const std::function<bool()>& done,
                  std::chrono::milliseconds timeout = std::chrono::seconds(20))
    {
        // One deadline covers the whole call, not each wait. The condition is looked at only
        // between tasks, so a change made by a worker is noticed once a task has run after it.
        auto deadline = std::chrono::steady_clock::now() + timeout;
        while (!done()) {
            std::function<void()> task;
            {
                std::unique_lock lock(mutex_);
                if (!ready_.wait_until(lock, deadline, [&] { return !tasks_.empty(); }))
                    return false;
                task = std::move(tasks_.front());
                tasks_.pop_front();
            }
            // Runs with the lock released, because a task may post further tasks and the mutex is
            // not recursive.
            task();
        }
        return true;
    }

    // Runs what is queued now and what that queues, without waiting for other threads.
    void runPending()
    {
        for (;;) {
            std::function<void()> task;
            {
                std::lock_guard lock(mutex_);
                // The queue is checked afresh each round, so tasks posted by the one just run are
                // included.
                if (tasks_.empty())
                    return;
                task = std::move(tasks_.front());
                tasks_.pop_front();
            }
            task();
        }
    }

private:
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<std::function<void()>> tasks_;
};

// Records the browser's events as lines; cancels the navigations and errors it is told to.
class EventRecorder : public BrowserEvents {
public:
    std::vector<std::string> lines;
    std::function<bool(const std::string&)> cancelNavigation = [](const std::string&) { return false; };
    bool cancelErrors = false;
    bool recordProgress = true;
    // Counts completed documents of the top frame only, giving runUntil() a simple condition;
    // take() does not reset it.
    int documentCompletes = 0;
    std::function<void(Element&, ElementEvent)> onElementEvent;

    static std::string frameOf(const Frame& frame)
    {
        return frame.isTop() ? "" : " [" + frame.name() + "]";
    }
    void beforeNavigate(Frame& frame, const NavigationRequest& request, bool& cancel) override
    {
        // The decision is made first so that the line can record it.
        cancel = cancelNavigation(request.url);
        lines.push_back("BeforeNavigate2 " + request.url + frameOf(frame) +
                        (request.postData.empty() ? "" : " post " + request.postData) +
                        (cancel ? " (cancelled)" : ""));
    }
    void navigateComplete(Frame& frame, const std::string& url) override
    {
        lines.push_back("NavigateComplete2 " + url + frameOf(frame));
    }
    void documentComplete(Frame& frame, const std::string& url) override
    {
        if (frame.isTop())
            ++documentCompletes;
        lines.push_back("DocumentComplete " + url + frameOf(frame));
    }
    void navigateError(Frame& frame, const std::string& url, const std::string&,
                       std::int32_t status, bool& cancel) override
    {
        cancel = cancelErrors;
        // The status is printed as eight hexadecimal digits, negative values in two's complement:
        // 404 becomes 00000194 and -1 becomes FFFFFFFF.
        char code[16];
        std::snprintf(code, sizeof code, "%08X", static_cast<unsigned>(status));
        lines.push_back("NavigateError " + url + " " + code + frameOf(frame) +
                        (cancel ? " (cancelled)" : ""));
    }
    void downloadBegin() override { lines.push_back("DownloadBegin"); }
    void downloadComplete() override { lines.push_back("DownloadComplete"); }
    void progressChange(long progress, long maximum) override
    {
        if (recordProgress)
            lines.push_back("ProgressChange " + std::to_string(progress) + " " +
                            std::to_string(maximum));
    }
    void commandStateChange(long command, bool enabled) override
    {
        lines.push_back("CommandStateChange " + std::to_string(command) + " " +
                        (enabled ? "true" : "false"));
    }
    void elementEvent(Element& element, ElementEvent event) override
    {
        // Indexed by the enumerator's value, so the names must keep the order of ElementEvent and
        // a new event needs an entry here.
        static const char* kNames[] = {"click", "focus", "blur", "change", "keyup"};
        lines.push_back(std::string("on") + kNames[static_cast<int>(event)] + " " + element.id());
        // Called after the line is stored, so events the handler itself causes are recorded behind
        // the one that led to them.
        if (onElementEvent)
            onElementEvent(element, event);
    }
    // Hands over the lines and leaves the list empty, so each comparison covers only what happened
    // since the last.
    std::vector<std::string> take() { return std::exchange(lines, {}); }
};

// A one-pixel red GIF.
inline std::string redPixelGif()
{
    // The length is given because the data contains zero bytes; without it the string would end
    // after seven characters.
    return std::string("GIF89a\x01\x00\x01\x00\x80\x00\x00\xFF\x00\x00\x00\x00\x00"
                       ",\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00;",
                       35);
}

// Compares recorded lines with the expected table, printing both in full on a difference.
inline void expectLines(const std::vector<std::string>& got, const std::vector<std::string>& want,
                        const std::string& scenario)
{
    if (got == want)
        return;
    std::string text;
    // Runs to the longer list's end, with "-" for a missing line and "<<" after each pair that
    // differs.
    for (size_t i = 0; i < std::max(got.size(), want.size()); ++i)
        text += (i < got.size() ? got[i] : "-") + "    |    " + (i < want.size() ? want[i] : "-") +
                (i < got.size() && i < want.size() && got[i] == want[i] ? "" : "   <<") + "\n";
    ADD_FAILURE() << scenario << ": recorded | expected\n" << text;
}

// A browser on a task queue the test runs, its events recorded, and a folder of pages.
class BrowserTest : public ::testing::Test {
protected:
    kez::test::TempDir dir;
    ManualTasks tasks;
    EventRecorder events;
    // Declared last because it is built from the queue and the recorder, and so it is also
    // destroyed before them.
    Browser browser{tasks, events};

    std::string url(std::string_view name) const { return "file://" + dir.file(name); }
};

}  // namespace platform::browser::test

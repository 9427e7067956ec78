#pragma once
// A Terminal over fakes, for tests of every part of the door: an in-memory
// line (bytes sent are recorded, input is scripted), the screen model, a
// scripted keyboard and a fake clock that the key waits move on.

#include <map>
#include <memory>
#include <string>

#include "door/terminal/terminal.h"
#include "platform/comm/memory_link.h"

namespace door {

struct FakeTerminal {
  dos::FakeClock clock{10 * 3600.0};  // 10:00:00
  console::Screen screen;
  console::MemoryKeyboard keyboard;
  comm::MemoryLink memory_line;  // outlives the port, so it can be read after a close
  comm::MemoryLink* line = &memory_line;
  comm::Port port;
  ClockWaiter waiter{clock};
  CallRecord call;
  Terminal term;

  FakeTerminal()
      : port([](const std::string&) { return std::nullopt; }),
        term(TerminalParts{port, screen, keyboard, clock, waiter, call}) {
    port.attach(std::make_unique<comm::BorrowedLink>(memory_line));
    call.bbs_name = "THE DEMO BBS";
    call.caller_name = "JOHN DOE";
    call.local_display = on_off(true);
    call.time_end = clock.now + 3600;
    waiter.on_wait = [this] {
      while (!schedule.empty() && clock.now >= schedule.begin()->first) {
        line->add_input(schedule.begin()->second);
        schedule.erase(schedule.begin());
      }
      while (!sysop_schedule.empty() && clock.now >= sysop_schedule.begin()->first) {
        keyboard.push(sysop_schedule.begin()->second);
        sysop_schedule.erase(sysop_schedule.begin());
      }
    };
  }

  const std::string& sent() const { return line->sent(); }
  // Makes the caller type `bytes` during the first key-wait pause at which
  // the clock has reached `at`.
  void caller_types_at(double at, std::string bytes) { schedule.emplace(at, std::move(bytes)); }
  // Makes the sysop press `key` on the local keyboard the same way.
  void sysop_presses_at(double at, console::KeyEvent key) { sysop_schedule.emplace(at, key); }
  std::multimap<double, std::string> schedule;
  std::multimap<double, console::KeyEvent> sysop_schedule;
};

}  // namespace door

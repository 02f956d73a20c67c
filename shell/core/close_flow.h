#pragma once

#include <cstdint>

namespace shell {

// The steps of closing the window, without GTK: the page is asked to write
// what it holds, then the view is asked to close (its before-unload may keep
// it open), and only the view's own close ends the window.
class CloseFlow {
public:
  enum class Step : std::uint8_t {
    Nothing,  // a request already under way, or an answer nobody waits for
    AskPage,  // tell the page the window is closing
    Wait,     // the page will answer: wait for it, bounded
    TryClose, // ask the view to close
  };

  // Any way of closing the window: the window manager, the title bar, a command.
  Step request();
  // While the page is being asked: a listener in the page took the request.
  void page_will_answer();
  // The page says whether it holds writes not yet done; a new document has
  // said nothing yet (new_page) and is waited for.
  void page_holds_writes(bool holds) { m_page_idle = !holds; }
  void new_page() { m_page_idle = false; }
  // The page was asked; waits only for a page that will answer and may hold
  // something.
  Step asked();
  // The page wrote what it held; also when it ran out of time or went away.
  Step answered();
  // The view answered the close and is still open: the page kept it.
  void kept_open();

  [[nodiscard]] bool waiting() const { return m_state == State::Waiting; }

private:
  enum class State : std::uint8_t { Idle, Asking, Waiting, Closing };

  Step close_now();

  State m_state = State::Idle;
  bool m_page_will_answer = false;
  bool m_page_idle = false;
};

} // namespace shell

#include "close_flow.h"

namespace shell {

CloseFlow::Step CloseFlow::request() {
  if (m_state != State::Idle)
    return Step::Nothing;
  m_state = State::Asking;
  m_page_will_answer = false;
  return Step::AskPage;
}

void CloseFlow::page_will_answer() {
  if (m_state == State::Asking)
    m_page_will_answer = true;
}

CloseFlow::Step CloseFlow::asked() {
  if (m_state != State::Asking)
    return Step::Nothing;
  // A page that said it holds nothing has nothing to wait for; a write it
  // starts now reaches us after this close and is run anyway.
  if (!m_page_will_answer || m_page_idle)
    return close_now();
  m_state = State::Waiting;
  return Step::Wait;
}

CloseFlow::Step CloseFlow::answered() {
  return m_state == State::Waiting ? close_now() : Step::Nothing;
}

void CloseFlow::kept_open() {
  if (m_state == State::Closing)
    m_state = State::Idle;
}

CloseFlow::Step CloseFlow::close_now() {
  m_state = State::Closing;
  return Step::TryClose;
}

} // namespace shell

/*
 * Assembles the application and runs it until the process exits. run sets up the allocator,
 * registers plugins and the command handler, builds the context on a helper thread, and then joins
 * builder and context into the app whose loop it enters. A failure to create the thread, the
 * context or the app ends in fatal, with a message on stderr and exit status 101.
 */
#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <optional>
#include <string>

#include "manifest/build_app_context.h"
#include "shell/allocator.h"
#include "shell/builder.h"
#include "shell/plugins.h"
#include "tevarion/embedded_assets.h"
#include "tevarion/host.h"

namespace tevarion {

namespace {

constexpr std::size_t k_context_stack_size = std::size_t{8} * 1024 * 1024;

[[noreturn]] void fatal(const std::string& message) {
  std::fprintf(stderr, "%s\n", message.c_str());
  std::fflush(stderr);
  std::exit(101);
}

struct ContextJob {
  shell::AssetTable assets;
  std::optional<shell::AppContext> context;
  std::string panic;
};

void* create_context(void* data) {
  auto* job = static_cast<ContextJob*>(data);
  // An exception leaving a thread's start function would terminate the process, so it is turned
  // into text that the waiting thread reports through fatal.
  try {
    job->context = manifest::build_app_context(job->assets);
  } catch (const std::exception& e) {
    job->panic = e.what();
  } catch (...) {
    job->panic = "unknown error";
  }
  return nullptr;
}

// The context is built on a thread of its own with a large stack; the main
// thread waits for it.
shell::AppContext build_context_on_startup_thread(shell::AssetTable assets) {
  // The job lives on this thread's stack and the new thread writes into it through a pointer. The
  // join below keeps it alive long enough, and context and panic may be read only after it.
  ContextJob job{assets, std::nullopt, {}};
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstacksize(&attributes, k_context_stack_size);
  pthread_t thread;
  int error = pthread_create(&thread, &attributes, create_context, &job);
  pthread_attr_destroy(&attributes);
  // pthread_create returns its error number instead of setting errno, hence strerror on the
  // result.
  if (error != 0)
    fatal(std::string("unable to create thread with 8MiB stack: ") + std::strerror(error));
  pthread_setname_np(thread, "create-context");
  pthread_join(thread, nullptr);
  if (!job.context)
    fatal("creating the generated application context panicked: " + job.panic);
  return std::move(*job.context);
}

} // namespace

void run() {
  shell::configure_allocator();
  auto builder = shell::Builder::make_default();
  builder.plugin(shell::plugins::single_instance(on_second_instance))
      .plugin(shell::plugins::sql())
      .plugin(shell::plugins::updater())
      .plugin(shell::plugins::process())
      .plugin(shell::plugins::dialog())
      .plugin(shell::plugins::fs())
      .plugin(shell::plugins::opener())
      .invoke_handler(dispatch_command)
      .setup([](shell::App&) -> shell::Result<void> { return {}; });

  shell::AssetTable assets = embedded_assets();
  shell::AppContext context = build_context_on_startup_thread(assets);

  auto app = std::move(builder).build(std::move(context));
  if (!app.ok())
    fatal(std::string("running the application failed: ") + app.error().message + " at " +
          __FILE__ + ":" + std::to_string(__LINE__));
  // Never destroyed: the process ends with the loop, whatever tasks still run.
  auto* running = app.value().release();
  int status = running->run();
  std::fflush(nullptr);
  std::exit(status);
}

// run ends the process itself, so the exit status is the loop's result, or 101 after a fatal
// error.
int main_entry() {
  run();
  return 0;
}

} // namespace tevarion

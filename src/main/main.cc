// Start-up: ready the console and the allocator, then run the program with the
// system's services (edge/process.h), which writes everything it prints.
#include "edge/process.h"
#include "platform/console_platform.h"
#include "platform/system.h"

int main(int argc, char** argv) {
  talmaris::tune_allocator();
  talmaris::prepare_standard_streams();
  return talmaris::run_process(argc, argv, talmaris::system_services());
}

/*
 * Turns the problem text that serialLineProblem gives for the configured port into an error box
 * prefixed with the port's name; an empty text means the line is usable.
 */
#include "terminal/serial_line_check.h"

#include <string>

#include "platform/pc.h"
#include "services/config.h"
#include "services/report.h"
#include "terminal/uart.h"
#include "text/cp866.h"

bool checkSerialLine() {
    const std::string problem = serialLineProblem(configRecord.comPort);
    if (problem.empty()) return true;
    const char* com = configRecord.comPort == uart_port::kCom2 ? "COM2" : "COM1";
    reportError(toCp866(std::string(com) + ": " + problem).c_str());
    return false;
}

#pragma once

class Program;

// Month-end and year-end close, their statements, the undo of the latest
// month-end close, data maintenance and the system rebuild.
void wireClosingEntries(Program &program);

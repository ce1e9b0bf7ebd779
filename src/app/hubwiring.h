#pragma once

class Program;

// The reminder and the accessories of the main window: calculator, calendar,
// help, web site and the about box.
void wireHubEntries(Program &program);

#pragma once

class Program;

// The reminder and the accessories of the main window.
void wireHubEntries(Program &program);

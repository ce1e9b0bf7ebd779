#pragma once

class Program;

// "帮助文档" and F1: the manual window.
void wireHelpEntries(Program &program);

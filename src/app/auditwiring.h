#pragma once

class Program;

// The menu entry "操作日志".
void wireAuditEntries(Program &program);

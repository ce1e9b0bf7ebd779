#pragma once

#include <functional>

#include "maintenance/windows/restoreflow.h"
#include "maintenance/windows/tfmseldir.h"
#include "maintenance/windows/tfmsystemsetup.h"

class Program;
class Tmainform;
struct AppContext;

// What the maintenance entries ask of their surroundings; tests answer them.
struct MaintenanceServices {
    FolderChooser chooseFolder;
    PicturePicker pickPicture;
    RestoreServices restore;
};

// "数据备份<&B>", the backup before closing, "系统设置<&S>..." and
// "数据恢复<&R>".
void wireMaintenance(Tmainform &form, AppContext &ctx, const MaintenanceServices &services);
// The same with the real windows and a restart of the program.
void wireMaintenanceEntries(Program &program);

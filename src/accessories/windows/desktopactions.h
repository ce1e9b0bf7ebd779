#pragma once

class QWidget;
struct AppContext;

// The 辅助 and 帮助 menu entries that hand work to the desktop. Each says
// through the message window when nothing can serve.
namespace DesktopActions {
bool startCalculator(AppContext &ctx);                      // 计算器<&C> and the title-bar button
bool openHelp(AppContext &ctx);                             // 帮助文档<&M> (F1): help/help.chm
bool openWebSite(AppContext &ctx);                          // Zevra软件网站<&H>
void showAbout(AppContext &ctx, QWidget *parent = nullptr); // 关于<&A>...
} // namespace DesktopActions

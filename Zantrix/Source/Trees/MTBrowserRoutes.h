// The commands of the library and extensions browsers' buttons, as the
// dispatcher's rows (MTButtonRoutes) run them. A paste that went through
// empties the pending cut or copy (cpCommand, then cpItemID); a failed one
// keeps it for another try.
#pragma once

struct MTButtonRoute;

namespace LBButtonRoutes {
void Refresh(const MTButtonRoute& route);
void AddFolder(const MTButtonRoute& route);
void Paste(const MTButtonRoute& route);
void MoveFirst(const MTButtonRoute& route);
void MoveLast(const MTButtonRoute& route);
void MoveUp(const MTButtonRoute& route);
void MoveDown(const MTButtonRoute& route);
}  // namespace LBButtonRoutes

namespace EBButtonRoutes {
void InsertVariable(const MTButtonRoute& route);
void Refresh(const MTButtonRoute& route);
void Load(const MTButtonRoute& route);
void Save(const MTButtonRoute& route);
void AddItem(const MTButtonRoute& route);
void AddFolder(const MTButtonRoute& route);
void Delete(const MTButtonRoute& route);
void Paste(const MTButtonRoute& route);
void MoveFirst(const MTButtonRoute& route);
void MoveLast(const MTButtonRoute& route);
void MoveUp(const MTButtonRoute& route);
void MoveDown(const MTButtonRoute& route);
}  // namespace EBButtonRoutes

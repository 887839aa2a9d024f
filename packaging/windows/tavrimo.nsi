; The Tavrimo installer (NSIS 3), built by packaging/windows/package.sh:
;   makensis -DVERSION=<x.y.z> -DSTAGE=<folder to install> -DFILES=<files.nsh> -DOUTFILE=<exe>
; Installs for every user into Program Files\Tavrimo with a Start-menu shortcut and an entry in
; the list of installed apps; /S installs and uninstalls silently. The game never writes in
; the install folder: the marker file tavrimo-installed.txt tells it to keep the scores in the
; player's %APPDATA%\Tavrimo, which uninstalling leaves alone.
; A 64-bit installer for the 64-bit game: it runs under a 64-bit Wine too.
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin
ManifestSupportedOS all

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Tavrimo"

Name "Tavrimo"
Caption "Tavrimo ${VERSION} Setup"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\Tavrimo"
Icon "${STAGE}\..\tavrimo.ico"
UninstallIcon "${STAGE}\..\tavrimo.ico"
VIProductVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "Tavrimo"
VIAddVersionKey "FileDescription" "Tavrimo ${VERSION} Setup"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "LegalCopyright" "MIT licence"

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Function .onInit
  SetRegView 64
  SetShellVarContext all
FunctionEnd

Function un.onInit
  SetRegView 64
  SetShellVarContext all
FunctionEnd

Section "Tavrimo"
  !include "${FILES}"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateShortcut "$SMPROGRAMS\Tavrimo.lnk" "$INSTDIR\tavrimo.exe"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "Tavrimo"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "Tavrimo developers"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\tavrimo.exe"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" ${SIZE_KB}
SectionEnd

Section "Uninstall"
  !include "${UNFILES}"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  Delete "$SMPROGRAMS\Tavrimo.lnk"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd

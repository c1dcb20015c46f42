; The Windows installer, made by scripts/build-windows.sh with Debian's makensis:
;   makensis -DVERSION=0.1 -DICON=<replydeck.ico> -DOUTFILE=<setup.exe>
;            -DFILES=<files.nsh> replydeck.nsi
; files.nsh is written by the build script: one `File` line per installed file
; (RD_INSTALL_FILES) and one `Delete` line for each (RD_UNINSTALL_FILES), so the
; uninstaller removes exactly what the installer put there and nothing else.
;
; Per user, no administrator rights: the program goes to
; %LOCALAPPDATA%\Programs\Replydeck, the Start-menu entry and the uninstaller's
; entry in "Apps & features" to the current user's part of the system. The
; phrase files live elsewhere (d:\Replydeck\ or %APPDATA%\Replydeck\) and are
; never touched here, not even when the program was installed into the folder
; that holds them.
;
; Silent use: setup.exe /S [/AUTOSTART] [/D=folder]; uninstall.exe /S.

Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user
ManifestDPIAware true

!include "MUI2.nsh"
!include "FileFunc.nsh"
!include "LogicLib.nsh"

!define APPNAME "Replydeck"
!define EXE "replydeck.exe"
!define RUNKEY "Software\Microsoft\Windows\CurrentVersion\Run"
!define UNINSTKEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Replydeck"

Name "${APPNAME}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\${APPNAME}"
InstallDirRegKey HKCU "${UNINSTKEY}" "InstallLocation"
VIProductVersion "${VERSION}.0.0"
VIAddVersionKey "ProductName" "${APPNAME}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "FileDescription" "${APPNAME} installer"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "LegalCopyright" "The Replydeck developers, GPL-3.0-or-later"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_FINISHPAGE_RUN "$INSTDIR\${EXE}"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "SimpChinese"
!insertmacro MUI_LANGUAGE "English"

!include "${FILES}"

LangString SecProgram ${LANG_ENGLISH} "Replydeck"
LangString SecProgram ${LANG_SIMPCHINESE} "Replydeck"
LangString SecLogin ${LANG_ENGLISH} "Start at login"
LangString SecLogin ${LANG_SIMPCHINESE} "登录时启动"

Section "!$(SecProgram)" SEC_PROGRAM
  SectionIn RO
  SetOutPath "$INSTDIR"
  !insertmacro RD_INSTALL_FILES
  WriteUninstaller "$INSTDIR\uninstall.exe"
  SetShellVarContext current
  CreateShortcut "$SMPROGRAMS\${APPNAME}.lnk" "$INSTDIR\${EXE}"
  WriteRegStr HKCU "${UNINSTKEY}" "DisplayName" "${APPNAME}"
  WriteRegStr HKCU "${UNINSTKEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTKEY}" "Publisher" "The Replydeck developers"
  WriteRegStr HKCU "${UNINSTKEY}" "DisplayIcon" "$INSTDIR\${EXE}"
  WriteRegStr HKCU "${UNINSTKEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTKEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTKEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTKEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTKEY}" "NoRepair" 1
SectionEnd

; The same value the program's own "Start at login" writes and reads.
Section /o "$(SecLogin)" SEC_LOGIN
  WriteRegStr HKCU "${RUNKEY}" "${APPNAME}" '"$INSTDIR\${EXE}" --at-login'
SectionEnd

Function .onInit
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/AUTOSTART" $1
  ${IfNot} ${Errors}
    SectionSetFlags ${SEC_LOGIN} ${SF_SELECTED}
  ${EndIf}
FunctionEnd

Section "Uninstall"
  ; Only what the installer put there: the data folder may be this folder.
  !insertmacro RD_UNINSTALL_FILES
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  SetShellVarContext current
  Delete "$SMPROGRAMS\${APPNAME}.lnk"
  DeleteRegValue HKCU "${RUNKEY}" "${APPNAME}"
  DeleteRegKey HKCU "${UNINSTKEY}"
SectionEnd

; The Windows installer, made by scripts/build-windows.sh with Debian's makensis:
;   makensis -DVERSION=0.1 -DICON=<replydeck.ico> -DOUTFILE=<setup.exe>
;            -DFILES=<files.nsh> replydeck.nsi
; files.nsh is written by the build script: one `File` line per installed file
; (RD_INSTALL_FILES), one `Delete` line for each (RD_UNINSTALL_FILES) and one
; `RMDir` for each of its folders (RD_UNINSTALL_FOLDERS), so the uninstaller
; removes exactly what the installer put there and nothing else.
;
; A running copy holds the program's files. Before either touches a file, the
; installer and the uninstaller ask it to end through its own exit (the panel's
; place and the counts stored) with `replydeck.exe --quit`, which returns once
; its process is gone; while the files are still held they say so and offer
; Retry or Cancel, never going on with half the files. A silent update starts
; the program again when it had been running. The uninstaller keeps its entry
; in "Apps & features" (and says so) when a file of the program stays behind.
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
LangString Closing ${LANG_ENGLISH} "Asking the running Replydeck to quit..."
LangString Closing ${LANG_SIMPCHINESE} "正在让运行中的 Replydeck 退出……"
LangString MustClose ${LANG_ENGLISH} "Replydeck is still running and its files cannot be replaced or removed.$\r$\n$\r$\nClose Replydeck (the exit button on its panel, or Quit in its tray menu), then choose Retry."
LangString MustClose ${LANG_SIMPCHINESE} "Replydeck 仍在运行，无法替换或删除它的文件。$\r$\n$\r$\n请关闭 Replydeck（面板上的退出按钮，或托盘菜单中的“退出”），然后点“重试”。"
LangString NotRemoved ${LANG_ENGLISH} "Some files of Replydeck could not be removed from $INSTDIR (still in use?). Its entry in Apps & features stays, so that it can be uninstalled again later."
LangString NotRemoved ${LANG_SIMPCHINESE} "Replydeck 的部分文件无法从 $INSTDIR 删除（可能仍在使用）。“应用和功能”中的条目保留，以便稍后再次卸载。"

; 1 when a copy of the program ran from this folder and was asked to quit.
Var WasRunning

; Whether a running program holds the installed files (Windows keeps a
; running program's files from being written or deleted).
!macro RD_FILES_HELD result
  StrCpy ${result} 0
  ${If} ${FileExists} "$INSTDIR\${EXE}"
    ClearErrors
    FileOpen $R0 "$INSTDIR\${EXE}" a
    ${If} ${Errors}
      StrCpy ${result} 1
    ${Else}
      FileClose $R0
    ${EndIf}
  ${EndIf}
  ${If} ${FileExists} "$INSTDIR\Qt6Core.dll"
    ClearErrors
    FileOpen $R0 "$INSTDIR\Qt6Core.dll" a
    ${If} ${Errors}
      StrCpy ${result} 1
    ${Else}
      FileClose $R0
    ${EndIf}
  ${EndIf}
!macroend

; Ends a copy running from $INSTDIR through its own exit, or lets the user
; close it; aborts (nothing touched yet) when she cancels. In silent mode
; a copy that does not end cancels.
!macro RD_CLOSE_RUNNING_COPY un
Function ${un}CloseRunningCopy
  StrCpy $WasRunning 0
  retry:
  !insertmacro RD_FILES_HELD $R1
  ${If} $R1 == 0
    Return
  ${EndIf}
  StrCpy $WasRunning 1
  DetailPrint "$(Closing)"
  ExecWait '"$INSTDIR\${EXE}" --quit' $R2
  ; The process has gone when --quit returns 0; the system may take a
  ; moment more to let go of its files.
  StrCpy $R3 0
  ${Do}
    !insertmacro RD_FILES_HELD $R1
    ${If} $R1 == 0
      Return
    ${EndIf}
    IntOp $R3 $R3 + 1
    ${If} $R3 > 25
      ${ExitDo}
    ${EndIf}
    Sleep 200
  ${Loop}
  MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "$(MustClose)" /SD IDCANCEL IDRETRY retry
  SetErrorLevel 2
  Abort
FunctionEnd
!macroend
!insertmacro RD_CLOSE_RUNNING_COPY ""
!insertmacro RD_CLOSE_RUNNING_COPY "un."

Section "!$(SecProgram)" SEC_PROGRAM
  SectionIn RO
  Call CloseRunningCopy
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

; A silent update puts back the program it ended; the finish page offers
; to start it otherwise.
Function .onInstSuccess
  ${If} ${Silent}
  ${AndIf} $WasRunning == 1
    Exec '"$INSTDIR\${EXE}"'
  ${EndIf}
FunctionEnd

Function .onInit
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/AUTOSTART" $1
  ${IfNot} ${Errors}
    SectionSetFlags ${SEC_LOGIN} ${SF_SELECTED}
  ${EndIf}
FunctionEnd

Section "Uninstall"
  Call un.CloseRunningCopy
  ; Only what the installer put there: the data folder may be this folder.
  ; Delete sets the error flag for a file that is there and stays.
  ClearErrors
  !insertmacro RD_UNINSTALL_FILES
  ${If} ${Errors}
  ${OrIf} ${FileExists} "$INSTDIR\${EXE}"
    ; The entry, the uninstaller and the Start-menu entry stay for another try.
    DetailPrint "$(NotRemoved)"
    MessageBox MB_OK|MB_ICONEXCLAMATION "$(NotRemoved)" /SD IDOK
    SetErrorLevel 2
    Abort
  ${EndIf}
  !insertmacro RD_UNINSTALL_FOLDERS
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  SetShellVarContext current
  Delete "$SMPROGRAMS\${APPNAME}.lnk"
  DeleteRegValue HKCU "${RUNKEY}" "${APPNAME}"
  DeleteRegKey HKCU "${UNINSTKEY}"
SectionEnd

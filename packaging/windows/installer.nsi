; The Windows installer: per-machine into Program Files (or, on a reinstall or upgrade, the folder
; of the existing install), Start-menu shortcuts to the program and to a console in its folder for
; velmora-boardctl, and an uninstaller registered under Add/Remove Programs that takes away
; exactly what was installed. Neither writes a file while the program or velmora-boardctl.exe
; runs. /S installs or uninstalls silently; a silent run that meets either running ends with exit
; status 2. A reinstall into another folder removes the copy in the old one first.
;
; The uninstaller removes all of its files or none: it holds every one of them, marked for
; deletion and shared with nobody, before the first goes; a file in use (a running program's
; executable or DLL) refuses the mark, and then every mark is taken back. Run as
; "uninstall.exe /S _?=<folder>" it runs where it is and its exit status reaches the caller
; (0 removed, 2 refused); it cannot remove itself then, and leaves uninstall.exe and the folder.
;
; scripts/build-windows passes the names in: makensis -DVERSION=... -DFILES=<install list .nsh>
;   -DHOLD=<list of the files to hold .nsh> -DFOLDERS=<folders to remove .nsh> -DICON=<.ico>
;   -DOUTFILE=<.exe> -DSIZE_KB=<size>
Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
ManifestSupportedOS all

!define PRODUCT "VelmoraBoardTool"
!define PUBLISHER "Velmora"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${PRODUCT}"
; The program holds this mutex while it runs (app/running_instance_windows.cpp).
!define RUNNING_MUTEX "Local\VelmoraBoardTool.running"
!define CLIENT "velmora-boardctl.exe"
!define CONSOLE_SHORTCUT "${PRODUCT} - linha de comando"

Name "${PRODUCT} ${VERSION}"
; The window's caption is this and the page's name ("VelmoraBoardTool: Pasta da Instalação"):
; with the version and "Instalação do" in front it did not fit the title bar.
Caption "${PRODUCT}"
UninstallCaption "${PRODUCT}"
OutFile "${OUTFILE}"
Icon "${ICON}"
UninstallIcon "${ICON}"
InstallDir "$PROGRAMFILES64\${PRODUCT}"
; A reinstall or upgrade proposes the folder the existing copy is in.
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
; Program Files and the machine's uninstall entries need an administrator.
RequestExecutionLevel admin
ShowInstDetails show
ShowUninstDetails show

LoadLanguageFile "${NSISDIR}\Contrib\Language files\PortugueseBR.nlf"

VIProductVersion "${VERSION}"
VIFileVersion "${VERSION}"
VIAddVersionKey /LANG=0 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=0 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=0 "FileDescription" "${PRODUCT} setup"
VIAddVersionKey /LANG=0 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "LegalCopyright" "${PUBLISHER}"

; Windows' own calls, through the System plug-in.
!define GENERIC_DELETE 0x10000
!define OPEN_EXISTING 3
!define FILE_DISPOSITION_INFO 4

!macro FILE_FUNCTIONS un
; $0: a file's path. Opens it for deletion, shared with nobody (so no one may start or load it
; while it is held), and marks it for deletion on close; the handle is pushed and counted in $R8.
; A file that cannot be held (in use: Windows refuses to delete a running program or a loaded
; DLL) is left as it was and named in $R9. A missing file is nothing to hold.
Function ${un}HoldOne
  IfFileExists "$0" 0 done
  System::Call 'kernel32::CreateFileW(w r0, i ${GENERIC_DELETE}, i 0, p 0, i ${OPEN_EXISTING}, i 0x80, p 0) p .r1'
  IntPtrCmp $1 -1 refused
  System::Call 'kernel32::SetFileInformationByHandle(p r1, i ${FILE_DISPOSITION_INFO}, *i 1, i 4) i .r2'
  IntCmp $2 0 0 marked marked
  System::Call 'kernel32::CloseHandle(p r1)'
  Goto refused
  marked:
  Push $1
  IntOp $R8 $R8 + 1
  Goto done
  refused:
  StrCpy $R9 "$0"
  done:
FunctionEnd

; Lets go of every file held: $R7 1 takes each mark back first (nothing goes), 0 deletes them.
Function ${un}ReleaseHeld
  loop:
  IntCmp $R8 0 done
  Pop $1
  IntCmp $R7 1 0 close close
  System::Call 'kernel32::SetFileInformationByHandle(p r1, i ${FILE_DISPOSITION_INFO}, *i 0, i 4)'
  close:
  System::Call 'kernel32::CloseHandle(p r1)'
  IntOp $R8 $R8 - 1
  Goto loop
  done:
FunctionEnd

; Whether the installed program or client runs: $R9 names what is in use, empty when nothing is.
; The window program says so by its mutex; any copy of the client, from its file, which Windows
; will not let be deleted while it runs (the mark taken back at once).
Function ${un}FindRunning
  StrCpy $R9 ""
  System::Call 'kernel32::OpenMutexW(i 0x00100000, i 0, w "${RUNNING_MUTEX}") p .r0'
  IntPtrCmp $0 0 client
  System::Call 'kernel32::CloseHandle(p r0)'
  StrCpy $R9 "${PRODUCT}"
  Return
  client:
  StrCpy $R8 0
  StrCpy $0 "$INSTDIR\${PRODUCT}.exe"
  Call ${un}HoldOne
  StrCpy $0 "$INSTDIR\${CLIENT}"
  Call ${un}HoldOne
  StrCpy $R7 1
  Call ${un}ReleaseHeld
FunctionEnd

; Refuses (silently: exit status 2) or asks to close what runs, until nothing does.
Function ${un}RefuseWhileRunning
  retry:
  Call ${un}FindRunning
  StrCmp $R9 "" free
  IfSilent refuse
  MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "O ${PRODUCT} ou o ${CLIENT} está aberto ($R9). Feche-o e tente novamente." IDRETRY retry
  refuse:
  SetErrorLevel 2
  Quit
  free:
FunctionEnd
!macroend
!insertmacro FILE_FUNCTIONS ""
!insertmacro FILE_FUNCTIONS "un."

!define HoldForRemoval "!insertmacro HOLD_FOR_REMOVAL"
!macro HOLD_FOR_REMOVAL PATH
  StrCmp $R9 "" 0 +3
  StrCpy $0 "${PATH}"
  Call un.HoldOne
!macroend

Function .onInit
  Call RefuseWhileRunning
FunctionEnd

Function un.onInit
  Call un.RefuseWhileRunning
FunctionEnd

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

; A copy installed in another folder than the one chosen now is removed first, by its own
; uninstaller run where it is, so its status is seen; one that cannot be removed stops the
; install, named.
Function RemoveCopyElsewhere
  ReadRegStr $R0 HKLM "${UNINSTALL_KEY}" "InstallLocation"
  StrCmp $R0 "" done
  StrCmp $R0 $INSTDIR done
  IfFileExists "$R0\uninstall.exe" 0 done
  DetailPrint "Removendo a cópia em $R0"
  ClearErrors
  ExecWait '"$R0\uninstall.exe" /S _?=$R0' $R1
  IfErrors refused
  StrCmp $R1 0 0 refused
  Delete "$R0\uninstall.exe"
  RMDir "$R0"
  Goto done
  refused:
  IfSilent +2
  MessageBox MB_OK|MB_ICONSTOP "O ${PRODUCT} já está instalado em $R0 e não pôde ser removido de lá. Feche-o, ou instale na mesma pasta."
  SetErrorLevel 2
  Quit
  done:
FunctionEnd

Section "Install"
  SetShellVarContext all
  ; Once more just before the files: a program may have been started while the pages showed.
  Call RefuseWhileRunning
  Call RemoveCopyElsewhere
  !include "${FILES}"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  ; A shortcut starts in the output folder of the moment: the program's own.
  SetOutPath "$INSTDIR"
  CreateShortcut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\${PRODUCT}.exe"
  CreateShortcut "$SMPROGRAMS\${CONSOLE_SHORTCUT}.lnk" "$SYSDIR\cmd.exe" \
    '/k ${CLIENT} --help' "$SYSDIR\cmd.exe" 0
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\${PRODUCT}.exe"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" ${SIZE_KB}
SectionEnd

; Only what the installer put there goes: a folder the user chose keeps anything else in it.
Section "Uninstall"
  SetShellVarContext all
  retry:
  ; Once more just before removing: the program may have been started while the page showed.
  Call un.RefuseWhileRunning
  StrCpy $R8 0
  StrCpy $R9 ""
  !include "${HOLD}"
  StrCmp $R9 "" remove
  ; One file in use: nothing goes.
  StrCpy $R7 1
  Call un.ReleaseHeld
  IfSilent refuse
  MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "$R9 está em uso: nada foi removido. Feche o ${PRODUCT} e o ${CLIENT} e tente novamente." IDRETRY retry
  refuse:
  SetErrorLevel 2
  Quit
  remove:
  StrCpy $R7 0
  Call un.ReleaseHeld
  !include "${FOLDERS}"
  Delete "$SMPROGRAMS\${PRODUCT}.lnk"
  Delete "$SMPROGRAMS\${CONSOLE_SHORTCUT}.lnk"
  ; Run where it is (_?=), the uninstaller cannot remove itself: it and the folder stay.
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
  ; Qt's file-dialog keys are shared by every Qt program, and this one puts back what it found:
  ; only the keys it may have made and left empty go, never another program's dialog state.
  DeleteRegKey /ifempty HKCU "Software\QtProject\OrganizationDefaults\FileDialog"
  DeleteRegKey /ifempty HKCU "Software\QtProject\OrganizationDefaults"
  DeleteRegKey /ifempty HKCU "Software\QtProject"
SectionEnd

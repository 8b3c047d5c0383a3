object RichEditWinEh: TRichEditWinEh
  Left = 0
  Top = 0
  BorderIcons = []
  Caption = 'Rich Editor'
  ClientHeight = 408
  ClientWidth = 771
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'Tahoma'
  Font.Style = []
  ShowHint = True
  Position = poScreenCenter
  PixelsPerInch = 96
  TextHeight = 13
  object StandardToolBar: TToolBar
    Left = 0
    Top = 0
    Width = 771
    Height = 26
    BorderWidth = 2
    ButtonHeight = 21
    Indent = 4
    ShowCaptions = True
    List = True
    Wrapable = False
    object OpenButton: TToolButton
      Caption = '&Open...'
      Hint = 'Open an existing file'
      OnClick = FileOpen
    end
    object SaveButton: TToolButton
      Caption = '&Save'
      Hint = 'Save current file'
      OnClick = FileSave
    end
    object PrintButton: TToolButton
      Caption = '&Print'
      Hint = 'Print current file'
      OnClick = FilePrint
    end
    object ToolButton5: TToolButton
      Width = 8
      Style = tbsSeparator
    end
    object CutButton: TToolButton
      Caption = 'Cu&t'
      Hint = 'Delete selected item'
      OnClick = EditCut
    end
    object CopyButton: TToolButton
      Caption = '&Copy'
      Hint = 'Copy selected item to clipboard'
      OnClick = EditCopy
    end
    object PasteButton: TToolButton
      Caption = '&Paste'
      Hint = 'Paste contents of clipboard'
      OnClick = EditPaste
    end
    object UndoButton: TToolButton
      Caption = '&Undo'
      Hint = 'Undo the last action'
      OnClick = EditUndo
    end
    object ToolButton10: TToolButton
      Width = 8
      Style = tbsSeparator
    end
    object FontName: TComboBox
      Width = 150
      Height = 21
      Hint = 'Font Name|Select font name'
      DropDownCount = 10
      TabOrder = 0
      OnChange = FontNameChange
    end
    object FontSize: TComboBox
      Width = 44
      Height = 21
      DropDownCount = 16
      TabOrder = 1
      OnChange = FontSizeChange
      Items.Strings = (
        '8'
        '9'
        '10'
        '11'
        '12'
        '14'
        '16'
        '18'
        '20'
        '22'
        '24'
        '26'
        '28'
        '36'
        '48'
        '72')
    end
    object ToolButton11: TToolButton
      Width = 8
      Style = tbsSeparator
    end
    object BoldButton: TToolButton
      Caption = 'Bold'
      Hint = 'Bold'
      Style = tbsCheck
      OnClick = BoldButtonClick
    end
    object ItalicButton: TToolButton
      Caption = 'Italic'
      Hint = 'Italic'
      Style = tbsCheck
      OnClick = ItalicButtonClick
    end
    object UnderlineButton: TToolButton
      Caption = 'Underline'
      Hint = 'Underline'
      Style = tbsCheck
      OnClick = UnderlineButtonClick
    end
    object ToolButton16: TToolButton
      Width = 8
      Style = tbsSeparator
    end
    object LeftAlign: TToolButton
      Caption = 'Left'
      Hint = 'Align Left'
      Grouped = True
      Style = tbsCheck
      Tag = 0
      OnClick = AlignButtonClick
    end
    object CenterAlign: TToolButton
      Caption = 'Center'
      Hint = 'Center'
      Grouped = True
      Style = tbsCheck
      Tag = 2
      OnClick = AlignButtonClick
    end
    object RightAlign: TToolButton
      Caption = 'Right'
      Hint = 'Align Right'
      Grouped = True
      Style = tbsCheck
      Tag = 1
      OnClick = AlignButtonClick
    end
    object ToolButton20: TToolButton
      Width = 8
      Style = tbsSeparator
    end
    object BulletsButton: TToolButton
      Caption = 'Bullets'
      Hint = 'Bullets|Enter bullet mode'
      Style = tbsCheck
      OnClick = BulletsButtonClick
    end
    object ToolButton1: TToolButton
      Width = 8
      Style = tbsSeparator
    end
    object tbSelectFont: TToolButton
      Caption = 'Font...'
      Hint = 'Select font'
      OnClick = SelectFont
    end
  end
  object Ruler: TPanel
    Left = 0
    Top = 26
    Width = 771
    Height = 26
    Align = alTop
    Alignment = taLeftJustify
    BevelOuter = bvNone
    Font.Charset = DEFAULT_CHARSET
    Font.Color = clWindowText
    Font.Height = -11
    Font.Name = 'Arial'
    Font.Style = []
    ParentFont = False
    TabOrder = 1
    OnResize = RulerResize
    object RulerLine: TBevel
      Left = 4
      Top = 12
      Width = 763
      Height = 9
      Shape = bsTopLine
    end
  end
  object Editor: TRichEdit
    Left = 0
    Top = 52
    Width = 771
    Height = 305
    Align = alClient
    Font.Charset = RUSSIAN_CHARSET
    Font.Color = clWindowText
    Font.Height = -11
    Font.Name = 'Courier New'
    Font.Style = []
    HideSelection = False
    ParentFont = False
    ScrollBars = ssVertical
    TabOrder = 2
    WantTabs = True
    OnChange = RichEditChange
    OnSelectionChange = SelectionChange
  end
  object Panel1: TPanel
    Left = 0
    Top = 357
    Width = 771
    Height = 32
    Align = alBottom
    BevelOuter = bvNone
    TabOrder = 3
    object OKButton: TButton
      Left = 608
      Top = 4
      Width = 75
      Height = 25
      Anchors = [akTop, akRight]
      Caption = '&OK'
      Default = True
      TabOrder = 0
      OnClick = OKButtonClick
    end
    object CancelButton: TButton
      Left = 690
      Top = 4
      Width = 75
      Height = 25
      Anchors = [akTop, akRight]
      Cancel = True
      Caption = 'Cancel'
      TabOrder = 1
      OnClick = CancelButtonClick
    end
  end
  object StatusBar: TStatusBar
    Left = 0
    Top = 389
    Width = 771
    Height = 19
    Panels = <
      item
        Width = 20
      end
      item
        Width = 120
      end
      item
        Alignment = taCenter
        Width = 60
      end
      item
        Width = 50
      end>
  end
  object OpenDialog: TOpenDialog
    Filter = 'Rich Text Files (*.RTF)|*.RTF|Text Files (*.TXT)|*.TXT'
  end
  object SaveDialog: TSaveDialog
    Filter = 'Rich Text Files (*.RTF)|*.RTF|Text Files (*.TXT)|*.TXT'
  end
  object FontDialog1: TFontDialog
  end
  object MainMenu: TMainMenu
    object FileMenu: TMenuItem
      Caption = '&File'
      object FileOpenItem: TMenuItem
        Caption = '&Open...'
        ShortCut = 16463
        OnClick = FileOpen
      end
      object FileSaveItem: TMenuItem
        Caption = '&Save'
        ShortCut = 16467
        OnClick = FileSave
      end
      object FileSaveAsItem: TMenuItem
        Caption = 'Save &As...'
        OnClick = FileSaveAs
      end
      object N1: TMenuItem
        Caption = '-'
      end
      object FilePrintItem: TMenuItem
        Caption = '&Print'
        ShortCut = 16464
        OnClick = FilePrint
      end
    end
    object EditMenu: TMenuItem
      Caption = '&Edit'
      object EditUndoItem: TMenuItem
        Caption = '&Undo'
        ShortCut = 16474
        OnClick = EditUndo
      end
      object N2: TMenuItem
        Caption = '-'
      end
      object EditCutItem: TMenuItem
        Caption = 'Cu&t'
        ShortCut = 16472
        OnClick = EditCut
      end
      object EditCopyItem: TMenuItem
        Caption = '&Copy'
        ShortCut = 16451
        OnClick = EditCopy
      end
      object EditPasteItem: TMenuItem
        Caption = '&Paste'
        ShortCut = 16470
        OnClick = EditPaste
      end
    end
  end
end

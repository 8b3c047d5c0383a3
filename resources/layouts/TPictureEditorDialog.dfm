object PictureEditorDialog: TPictureEditorDialog
  Left = 0
  Top = 0
  BorderIcons = [biSystemMenu]
  BorderStyle = bsDialog
  Caption = 'Picture Editor'
  ClientHeight = 321
  ClientWidth = 392
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'Tahoma'
  Font.Style = []
  Position = poScreenCenter
  OnCreate = FormCreate
  PixelsPerInch = 96
  TextHeight = 13
  object OKButton: TButton
    Left = 306
    Top = 8
    Width = 80
    Height = 25
    Caption = 'OK'
    Default = True
    ModalResult = 1
    TabOrder = 0
  end
  object CancelButton: TButton
    Left = 306
    Top = 38
    Width = 80
    Height = 25
    Cancel = True
    Caption = 'Cancel'
    ModalResult = 2
    TabOrder = 1
  end
  object GroupBox1: TGroupBox
    Left = 8
    Top = 4
    Width = 290
    Height = 309
    TabOrder = 2
    object ImageShape: TShape
      Left = 10
      Top = 18
      Width = 270
      Height = 246
    end
    object Load: TButton
      Left = 10
      Top = 274
      Width = 84
      Height = 25
      Caption = '&Load...'
      TabOrder = 0
      OnClick = LoadClick
    end
    object Save: TButton
      Left = 103
      Top = 274
      Width = 84
      Height = 25
      Caption = '&Save...'
      Enabled = False
      TabOrder = 1
      OnClick = SaveClick
    end
    object Clear: TButton
      Left = 196
      Top = 274
      Width = 84
      Height = 25
      Caption = '&Clear'
      TabOrder = 2
      OnClick = ClearClick
    end
  end
  object bCut: TButton
    Left = 306
    Top = 98
    Width = 80
    Height = 25
    Caption = 'Cut'
    TabOrder = 3
    OnClick = bCutClick
  end
  object bCopy: TButton
    Left = 306
    Top = 128
    Width = 80
    Height = 25
    Caption = 'Copy'
    TabOrder = 4
    OnClick = bCopyClick
  end
  object bPaste: TButton
    Left = 306
    Top = 158
    Width = 80
    Height = 25
    Caption = 'Paste'
    TabOrder = 5
    OnClick = bPasteClick
  end
  object bZoomIn: TButton
    Left = 306
    Top = 198
    Width = 80
    Height = 25
    Caption = 'Zoom In'
    TabOrder = 6
    OnClick = bZoomInClick
  end
  object bZoomOut: TButton
    Left = 306
    Top = 228
    Width = 80
    Height = 25
    Caption = 'Zoom Out'
    TabOrder = 7
    OnClick = bZoomOutClick
  end
  object bReset: TButton
    Left = 306
    Top = 258
    Width = 80
    Height = 25
    Caption = 'Reset'
    TabOrder = 8
    OnClick = bResetClick
  end
  object OpenDialog: TOpenDialog
    Title = 'Load Picture'
    Left = 320
    Top = 292
  end
  object SaveDialog: TSaveDialog
    Title = 'Save Picture As'
    Left = 352
    Top = 292
  end
end

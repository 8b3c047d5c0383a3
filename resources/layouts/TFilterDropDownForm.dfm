object FilterDropDownForm: TFilterDropDownForm
  Left = 0
  Top = 0
  BorderIcons = []
  ClientHeight = 320
  ClientWidth = 273
  Color = clBtnFace
  KeyPreview = True
  ParentFont = True
  DropDownMode = True
  PixelsPerInch = 96
  TextHeight = 13
  object Panel1: TPanel
    Left = 0
    Top = 279
    Width = 273
    Height = 41
    Align = alBottom
    BevelOuter = bvNone
    TabOrder = 0
    object bOk: TButton
      Left = 101
      Top = 10
      Width = 75
      Height = 22
      Anchors = [akTop, akRight]
      Caption = 'OK'
      Default = True
      ModalResult = 1
      TabOrder = 0
      OnClick = bOkClick
    end
    object bCancel: TButton
      Left = 182
      Top = 10
      Width = 75
      Height = 22
      Anchors = [akTop, akRight]
      Caption = 'Cancel'
      ModalResult = 2
      TabOrder = 1
      OnClick = bCancelClick
    end
  end
end
